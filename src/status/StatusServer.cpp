/*
 * Runs the status server on a thread of its own. Start builds the library's server and sends every
 * accepted connection into a BoundedPool through PoolHandle. It also installs a gate that checks
 * the Host header and the bearer token before any route, binds the address, and then hands the
 * listening loop to a thread. The three GET routes read through the StatusSource kept in Impl.
 * Stop repeats the library's stop until the loop reports its end, then joins the thread and shuts
 * the pool down, so workers finish before Impl and its source go away.
 */
#include "status/StatusServer.h"
#include "status/MetricsText.h"
#include "status/StatusJson.h"
#include "status/StatusPage.h"
#include "status/StatusSource.h"
#include "util/Log.h"
#include <httplib.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/socket.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// The connections of the server: kWorkers threads serve them; at most kQueued more wait. While
// that many wait, the accepting thread waits too, and further connections stay in the
// system's backlog until a worker is free.
class BoundedPool {
public:
    // The worker threads start at once and each runs work() until shutdown; m_queued bounds only
    // the waiting tasks, not the running ones.
    BoundedPool(int workers, int queued) : m_queued(size_t(queued))
    {
        // Each thread captures this, so the pool must outlive its threads; the destructor joins
        // them through shutdown().
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    // Shutdown can be reached more than once (from the library through PoolHandle, from Stop and
    // from here); later calls find the threads already joined and only set the flags again.
    ~BoundedPool() { shutdown(); }

    // Called on the accepting thread. With 4 workers busy and 8 tasks waiting, the 13th connection
    // blocks here until a worker pops a task. Once released, it no longer blocks, so while
    // stopping the queue may grow past the bound.
    void enqueue(std::function<void()> fn)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_tasks.size() < m_queued || m_released; });
        m_tasks.push_back(std::move(fn));
        // One task needs only one worker.
        m_ready.notify_one();
    }

    // Lets an accepting thread that waits for room go on: the server is stopping.
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        // Notified after the lock is dropped, so the woken enqueue does not immediately block on
        // the mutex.
        m_room.notify_all();
    }

    // Serves what was accepted (every connection is closed by the worker that serves it), then
    // ends the workers. Called once nothing is accepted any more.
    void shutdown()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // m_released is set as well, so an enqueue waiting for room cannot stay blocked once
            // the workers are gone.
            m_released = true;
            m_shutdown = true;
        }
        m_ready.notify_all();
        m_room.notify_all();
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }

private:
    void work()
    {
        while (true) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // A worker returns only when the queue is empty, so on shutdown the tasks already
                // queued are still served first.
                m_ready.wait(lock, [this] { return !m_tasks.empty() || m_shutdown; });
                if (m_tasks.empty())
                    return;
                fn = std::move(m_tasks.front());
                m_tasks.pop_front();
                // Each pop frees one slot, which is enough for one blocked enqueue.
                m_room.notify_one();
            }
            // Runs outside the lock, so other workers and the accepting thread go on while a
            // connection is served.
            fn();
        }
    }

    const size_t m_queued;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_released = false;
    bool m_shutdown = false;
};

// What the server's listening loop takes as its task queue (and deletes when it ends): the pool
// the status server owns.
class PoolHandle : public httplib::TaskQueue {
public:
    // Holds a reference only: the library deletes the handle, while the pool stays owned by Impl.
    explicit PoolHandle(BoundedPool& pool) : m_pool(pool) { }
    void enqueue(std::function<void()> fn) override { m_pool.enqueue(std::move(fn)); }
    // The library calls this when its listening loop ends, which starts draining the pool before
    // Stop does.
    void shutdown() override { m_pool.shutdown(); }

private:
    BoundedPool& m_pool;
};

// Host header names: the address, or localhost, with the listening port or none.
bool hostAllowed(const std::string& header, const StatusSettings& s)
{
    // Compared trimmed and lowercased. With host "::1" and port 8095, "[::1]", "[::1]:8095",
    // "localhost" and "LocalHost:8095" pass, while "[::1]:8096" and "example.org" are refused.
    const QString host = QString::fromStdString(header).trimmed().toLower();
    const QString port = QString::number(s.port);
    // An IPv6 literal appears in brackets in a Host header, so it is bracketed here to match.
    const QString address = s.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + s.host + QLatin1Char(']') : s.host;
    for (const QString& name : {address, QStringLiteral("localhost")})
        if (host == name || host == name + QLatin1Char(':') + port)
            return true;
    return false;
}

// A comparison that takes as long whatever the difference.
bool sameSecret(const std::string& given, const std::string& expected)
{
    // A length mismatch sets a bit before the loop, so a matching prefix cannot pass. The loop
    // walks the given string and indexes the expected one modulo its size; here the expected value
    // always starts with "Bearer ", so it is never empty.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i % expected.size()]);
    return difference == 0;
}

void answer(httplib::Response& res, int status, const QByteArray& body, const char* type)
{
    res.status = status;
    res.set_content(body.constData(), size_t(body.size()), type);
}
}

// Members are destroyed in reverse order: the source and server go before the pool, which is
// destroyed last.
class StatusServer::Impl {
public:
    std::unique_ptr<BoundedPool> pool;
    std::unique_ptr<httplib::Server> server;
    std::unique_ptr<StatusSource> source;
    std::thread thread;
    // Set by the listening thread only after listen_after_bind returns; Stop polls it.
    std::atomic<bool> listenEnded {false};
};

StatusServer::StatusServer(const StatusSettings& settings, std::function<StoreFigures()> read)
    : m_settings(settings), m_read(std::move(read))
{
}

StatusServer::~StatusServer()
{
    Stop();
}

// True only between a successful Start and Stop.
bool StatusServer::Running() const
{
    return m_impl != nullptr;
}

QString StatusServer::Url() const
{
    const QString host = m_settings.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_settings.host + QLatin1Char(']')
                                                                    : m_settings.host;
    return QStringLiteral("%1://%2:%3/")
        .arg(m_settings.secure ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(m_settings.port);
}

bool StatusServer::Start()
{
    // When already running this returns true. Settings that are not Ready return false without a
    // log here; StartStatusServer logs an Invalid one.
    if (m_impl || m_settings.state != StatusSettings::State::Ready)
        return m_impl != nullptr;
    auto impl = std::make_unique<Impl>();
    if (m_settings.secure) {
        impl->server = std::make_unique<httplib::SSLServer>(
            m_settings.certificate.toLocal8Bit().constData(), m_settings.key.toLocal8Bit().constData());
        if (!impl->server->is_valid()) {
            Log::Error(QStringLiteral("the status server does not start: the certificate %1 or the key %2 cannot be "
                                      "used for TLS")
                           .arg(m_settings.certificate, m_settings.key));
            // Nothing is bound yet, and dropping impl releases everything made so far.
            return false;
        }
    } else {
        impl->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& svr = *impl->server;
    // This raw pointer stays valid after impl is moved into m_impl, because the Impl object itself
    // does not move; it lives until Stop has joined the thread.
    Impl* state = impl.get();
    impl->pool = std::make_unique<BoundedPool>(kWorkers, kQueued);
    // The library asks for a task queue when listening begins; each handle wraps the one pool.
    svr.new_task_queue = [state] { return new PoolHandle(*state->pool); };
    // The library's default also sets SO_REUSEPORT, with which a second gateway would bind the same
    // port and take half of its connections: an address in use must be refused.
    svr.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    svr.set_read_timeout(kTimeoutSec, 0);
    svr.set_write_timeout(kTimeoutSec, 0);
    svr.set_keep_alive_timeout(kTimeoutSec);
    // Each kept-alive connection serves at most 20 requests before it is closed.
    svr.set_keep_alive_max_count(20);
    // The library refuses request bodies larger than 4096 bytes.
    svr.set_payload_max_length(4096);
    svr.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"}, {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'"}});
    // The handler gets copies, so it never refers back to this object.
    const StatusSettings settings = m_settings;
    const std::string bearer = "Bearer " + settings.token.toStdString();
    // A loopback server without a token checks only the Host header. A loopback server with a
    // token checks both, Host first. Any other address checks only the token, since loopback is
    // false there.
    svr.set_pre_routing_handler([settings, bearer](const httplib::Request& req, httplib::Response& res) {
        if (settings.loopback && !hostAllowed(req.get_header_value("Host"), settings)) {
            answer(res, 403, "the Host header does not name this server\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (settings.secure && !sameSecret(req.get_header_value("Authorization"), bearer)) {
            res.set_header("WWW-Authenticate", "Bearer realm=\"tessaly\"");
            answer(res, 401, "a bearer token is needed\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Unhandled lets the request go on to the routes below.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Keeps any body an answer already has; an error without one, such as a 404 for an unknown
    // path, gets a short text.
    svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(res.status == 404 ? "not found\n" : "error\n", "text/plain; charset=utf-8");
    });
    // Only the path is logged; the request's headers, which may carry the token, are not.
    svr.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        Log::Error(QStringLiteral("status server: the answer to %1 failed").arg(QString::fromStdString(req.path)));
        answer(res, 500, "error\n", "text/plain; charset=utf-8");
    });
    // The source is looked up at request time. It is set before the listening thread starts, so no
    // handler sees it null.
    const auto current = [state] { return state->source->Current(); };
    svr.Get("/metrics", [current](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, MetricsText(current()), "text/plain; version=0.0.4; charset=utf-8");
    });
    svr.Get("/status.json", [current](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, StatusJson(current()), "application/json; charset=utf-8");
    });
    svr.Get("/", [current](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, StatusPage(current()), "text/html; charset=utf-8");
    });
    // On failure, impl is dropped here and the pool's destructor joins its idle workers.
    if (!svr.bind_to_port(m_settings.host.toStdString(), m_settings.port)) {
        Log::Error(QStringLiteral("the status server does not start: %1 cannot be bound (in use by another program, "
                                  "or not an address of this machine); the gateway goes on without it")
                       .arg(m_settings.listen));
        return false;
    }
    // Made only after binding succeeds, so a failed bind starts no database thread.
    impl->source = std::make_unique<StatusSource>(m_read);
    // svr refers to the server inside the Impl, which m_impl keeps alive until after the join.
    impl->thread = std::thread([&svr, state] {
        svr.listen_after_bind();
        state->listenEnded = true;
    });
    m_impl = std::move(impl);
    Log::Info(QStringLiteral("status server at %1").arg(Url()));
    return true;
}

void StatusServer::Stop()
{
    if (!m_impl)
        return;
    // The library's stop() ends only a listening loop that has begun: until the thread's loop
    // has ended, it is asked again.
    while (!m_impl->listenEnded) {
        // stop() alone cannot end a loop whose accepting thread is blocked in enqueue. release()
        // lets that thread go on, so it sees the stop.
        m_impl->server->stop();
        m_impl->pool->release();
        // Polls every 5 ms until the loop has ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    // Serves the connections already queued while the source they read still exists.
    m_impl->pool->shutdown();
    // Destroys the source (joining its thread), then the server, then the pool.
    m_impl.reset();
}

std::unique_ptr<StatusServer> StartStatusServer()
{
    // Off gives null. Invalid gives a server that is logged here and never started. Ready is
    // started, and Start logs its own failure.
    const StatusSettings settings = ReadStatusSettings();
    if (settings.state == StatusSettings::State::Off)
        return nullptr;
    auto server = std::make_unique<StatusServer>(settings);
    if (settings.state == StatusSettings::State::Invalid)
        Log::Error(QStringLiteral("the status server does not start: %1; the gateway goes on without it")
                       .arg(settings.problem));
    else
        server->Start();
    return server;
}
