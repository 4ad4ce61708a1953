#pragma once
// The updater's HTTP client (libcurl): one session keeps its connections alive between
// requests; every request asks caches not to answer (Cache-Control: no-cache), verifies the
// server's certificate and host name, and follows a redirect only from http to https.
#include "util/Errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

enum class HttpFailure {
    HostUnreachable,  // no name resolution or no connection
    ConnectionLost,  // the transfer broke off or stalled
    Certificate,  // the server's certificate is not trusted
    Redirect,  // a redirect other than from http to https, or too many
    Cancelled,
    Other,
};

class UpdateHttpError : public TessalyError {
public:
    UpdateHttpError(HttpFailure kind, const QString& text) : TessalyError(text), m_kind(kind) { }
    HttpFailure kind() const { return m_kind; }

private:
    HttpFailure m_kind;
};

struct UpdateHttpOptions {
    QString caFile;  // empty: the system's trusted authorities
    int connectTimeoutMs = 20000;
    int stallSeconds = 60;  // a transfer that moves no byte for this long is lost
};

class UpdateHttpSession {
public:
    // Called once the server has answered 2xx, before the first byte; with its Last-Modified time
    // (invalid when it sent none).
    using Started = std::function<void(const QDateTime& fileTime)>;
    // Each piece of the body of a 2xx answer, in order.
    using Sink = std::function<void(const char* data, qsizetype size)>;
    // Bytes of the body received so far.
    using Progress = std::function<void(qint64 received)>;

    explicit UpdateHttpSession(UpdateHttpOptions options = {});
    ~UpdateHttpSession();
    UpdateHttpSession(const UpdateHttpSession&) = delete;
    UpdateHttpSession& operator=(const UpdateHttpSession&) = delete;

    // GETs the address and returns the final HTTP status; the body of an answer other than 2xx
    // is dropped. Throws UpdateHttpError for a failed exchange (also when `cancel` turns true),
    // and passes on whatever the callbacks throw.
    long Get(const QString& url, const Started& started, const Sink& sink, const Progress& progress,
        const std::atomic<bool>* cancel);

    // GETs a small document whole; throws UpdateHttpError also when it is larger than `maxBytes`.
    long GetWhole(const QString& url, QByteArray* body, qint64 maxBytes, const std::atomic<bool>* cancel = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
