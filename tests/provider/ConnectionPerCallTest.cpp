// Each HTTP exchange goes on a TCP connection of its own, however many exchanges a thread makes
// and however the server offers to keep its connections: a request the server read and then
// dropped is never sent a second time. And a call started from the wait pump while another call
// of the same thread runs is an exchange of its own.
#include "common/FreePort.h"
#include "provider/HttpClient.h"
#include "util/Errors.h"
#include "util/WaitPump.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the server does with the n-th request it reads (counted from 1 over all connections).
struct Reply {
    bool answer = true;  // false: close the connection without an answer
    int delayMs = 0;
    QByteArray body = "ok";
};

// An HTTP/1.1 server on 127.0.0.1 that keeps every connection open after an answer, as a server
// offering keep-alive does, and counts the requests each connection carries.
class KeepAliveServer {
public:
    explicit KeepAliveServer(std::function<Reply(int request)> reply) : m_reply(std::move(reply))
    {
        m_fd = ListenOnLoopback(m_port);
        EXPECT_GE(m_fd, 0) << "cannot listen on 127.0.0.1";
        m_acceptor = std::thread([this] {
            for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;) {
                std::lock_guard<std::mutex> g(m_lock);
                const size_t index = m_perConnection.size();
                m_perConnection.push_back(0);
                m_connections.emplace_back([this, c, index] { serve(c, index); });
            }
        });
    }
    ~KeepAliveServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_acceptor.join();
        for (std::thread& t : m_connections)
            t.join();
        ::close(m_fd);
    }
    QString Url() const { return QString("http://127.0.0.1:%1/endpoint").arg(m_port); }
    // Requests read on each connection, in the order the connections came.
    std::vector<int> PerConnection() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_perConnection;
    }

private:
    void serve(int c, size_t index)
    {
        timeval wait {0, 100 * 1000};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QByteArray seen;
        char buf[4096];
        while (!m_stop) {
            const qsizetype headEnd = seen.indexOf("\r\n\r\n");
            const qsizetype length = headEnd < 0 ? 0 : contentLength(seen.left(headEnd));
            if (headEnd >= 0 && seen.size() >= headEnd + 4 + length) {
                seen.remove(0, headEnd + 4 + length);
                int n;
                {
                    std::lock_guard<std::mutex> g(m_lock);
                    ++m_perConnection[index];
                    n = ++m_requests;
                }
                const Reply r = m_reply(n);
                std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
                if (!r.answer)
                    break;
                const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                    QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body;
                ::send(c, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
                continue;
            }
            const ssize_t got = ::recv(c, buf, sizeof buf, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                break;
            if (got > 0)
                seen.append(buf, got);
        }
        ::close(c);
    }
    static qsizetype contentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toLongLong();
        return 0;
    }

    std::function<Reply(int)> m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    mutable std::mutex m_lock;
    int m_requests = 0;
    std::vector<int> m_perConnection;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

HttpRequest postTo(const QString& url, const QByteArray& body = "<soap/>")
{
    HttpRequest r;
    r.url = url;
    r.post = true;
    r.body = body;
    r.receiveTimeoutMs = 5000;
    return r;
}

TEST(ConnectionPerCall, EveryCallOfAThreadOnANewConnection)
{
    KeepAliveServer server([](int) { return Reply {}; });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PerformHttp(postTo(server.Url())).body, "ok");
    EXPECT_EQ(server.PerConnection(), std::vector<int>({1, 1, 1, 1}));
}

// The server reads the second request and drops its connection without an answer: the call
// fails, and the request was sent once.
TEST(ConnectionPerCall, ARequestWhoseConnectionIsDroppedIsNotSentAgain)
{
    KeepAliveServer server([](int n) { return Reply {n != 2}; });
    EXPECT_EQ(PerformHttp(postTo(server.Url())).body, "ok");
    try {
        PerformHttp(postTo(server.Url()));
        ADD_FAILURE() << "the dropped call ended without an error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains(server.Url())) << e.text().toStdString();
    }
    EXPECT_EQ(PerformHttp(postTo(server.Url())).body, "ok");
    EXPECT_EQ(server.PerConnection(), std::vector<int>({1, 1, 1}));
}

// The wait pump runs while the first call waits for its slow answer and makes a call of its own
// on the same thread: each gets its own answer, the outer one after the inner one.
TEST(ConnectionPerCall, ACallFromTheWaitPumpIsAnExchangeOfItsOwn)
{
    KeepAliveServer slow([](int) { return Reply {true, 800, "slow"}; });
    KeepAliveServer fast([](int) { return Reply {true, 0, "fast"}; });
    QByteArray inner;
    bool pumped = false;
    SetWaitPump([&] {
        if (pumped)
            return;
        pumped = true;
        inner = PerformHttp(postTo(fast.Url(), "<inner/>")).body;
    });
    HttpResponse outer;
    try {
        outer = PerformHttp(postTo(slow.Url(), "<outer/>"));
    } catch (const ProviderCallError& e) {
        ADD_FAILURE() << e.text().toStdString();
    }
    SetWaitPump({});
    EXPECT_TRUE(pumped);
    EXPECT_EQ(inner, "fast");
    EXPECT_EQ(outer.body, "slow");
    EXPECT_EQ(outer.status, 200);
    EXPECT_EQ(fast.PerConnection(), std::vector<int>({1}));
    EXPECT_EQ(slow.PerConnection(), std::vector<int>({1}));
}

}  // namespace
