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
    using TessalyError::TessalyError;
};
// A local settings file or the environment could not be used.
class SettingsError : public TessalyError {
    using TessalyError::TessalyError;
};

// Inside a catch block: the text of the error being handled ("unknown error" for one that
// carries none), for the log.
QString CurrentErrorText();
