#pragma once
// The status server: GET /metrics (Prometheus), GET /status.json and GET / (the page), on a
// thread of its own, off unless [Status] Listen is set (status/StatusSettings.h). A loopback
// address answers only requests whose Host header names that address or localhost (a page of
// another site cannot reach it through DNS rebinding); with a token (any other address needs
// one) it speaks TLS only and answers 401 to a request without "Authorization: Bearer <token>".
// Read and write time-outs, a small pool of connections and a bound on the request size keep a
// slow or hostile client from holding it; it never runs on the work cycle's thread, so nothing
// it waits for holds up a pass.
#include "data/StatusStore.h"
#include "status/StatusSettings.h"
#include <functional>
#include <memory>

class StatusSource;
namespace httplib {
class Server;
}

class StatusServer {
public:
    static constexpr int kWorkers = 4;  // connections served at once
    static constexpr int kQueued = 8;  // connections accepted and waiting for a worker
    static constexpr int kTimeoutSec = 3;  // each read or write of a connection

    // `read` reads the database's figures (StatusSource); by default from the settings file's
    // database.
    explicit StatusServer(const StatusSettings& settings, std::function<StoreFigures()> read = {});
    ~StatusServer();
    StatusServer(const StatusServer&) = delete;
    StatusServer& operator=(const StatusServer&) = delete;

    // Binds the address and starts serving; false (logged) when the address cannot be bound or
    // the certificate not used. Never throws.
    bool Start();
    void Stop();
    bool Running() const;
    // "http://127.0.0.1:8095/" (https with TLS).
    QString Url() const;
    const StatusSettings& Settings() const { return m_settings; }

private:
    class Impl;
    StatusSettings m_settings;
    std::function<StoreFigures()> m_read;
    std::unique_ptr<Impl> m_impl;
};

// The status server of a gateway program, from the settings: null when [Status] Listen is blank;
// a server that did not start (logged once, the gateway goes on without it) otherwise, or one
// that runs.
std::unique_ptr<StatusServer> StartStatusServer();
