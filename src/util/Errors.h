#pragma once
// Failures travel as exceptions; each step catches the ones it can handle and lets the rest rise.
#include <QString>
#include <stdexcept>

class TessalyError : public std::runtime_error {
public:
    explicit TessalyError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) { }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A statement, the connection or the database file failed.
class DatabaseError : public TessalyError {
    using TessalyError::TessalyError;
};
// A provider call failed: no connection, time-out, HTTP error, SOAP fault or unreadable answer.
class ProviderCallError : public TessalyError {
public:
    // What kind of failure it is, where the transport or the answer tells (util/FailureCause.h).
    enum class Reason {
        Other,
        HostNotFound,  // the host name (or the proxy's) does not resolve
        Refused,  // no connection: the port refuses it, or the host is unreachable
        TimeOut,  // connecting, sending or waiting for the answer took longer than its limit
        Tls,  // the TLS handshake or the server's certificate failed
        Http,  // an answer with an HTTP error status
        Answer,  // a SOAP fault, or an answer that cannot be read
    };
    explicit ProviderCallError(const QString& text, Reason reason = Reason::Other)
        : TessalyError(text), m_reason(reason)
    {
    }
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
// A local settings file or the environment could not be used.
class SettingsError : public TessalyError {
    using TessalyError::TessalyError;
};

// Inside a catch block: the text of the error being handled ("unknown error" for one that
// carries none), for the log.
QString CurrentErrorText();
