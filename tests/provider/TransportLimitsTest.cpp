// The limits of one HTTP exchange: the program's stop request ends a call that never gets an
// answer, the send and receive time-outs bound each wait, not the sum of a whole exchange, and
// an exchange goes nowhere but to the http or https address it was given.
#include "common/FreePort.h"
#include "provider/HttpClient.h"
#include "util/Errors.h"
#include "util/StopRequest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1. The kernel completes every connection; `serve`, when given,
// runs for the first accepted connection on a thread of its own.
class RawServer {
public:
    explicit RawServer(std::function<void(int fd)> serve = {})
    {
        m_fd = ListenOnLoopback(m_port);
        EXPECT_GE(m_fd, 0) << "cannot listen on 127.0.0.1";
        if (serve)
            m_thread = std::thread([this, serve] {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c >= 0) {
                    serve(c);
                    ::close(c);
                }
            });
    }
    ~RawServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    QString Url() const { return QString("http://127.0.0.1:%1/endpoint").arg(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

void writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

void readRequestHead(int fd)
{
    QByteArray seen;
    char buf[4096];
    while (!seen.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        seen.append(buf, n);
    }
}

HttpRequest postTo(const QString& url)
{
    HttpRequest r;
    r.url = url;
    r.post = true;
    r.body = "<soap/>";
    return r;
}

class TransportLimits : public ::testing::Test {
protected:
    void TearDown() override { WithdrawStopRequest(); }
};

// A provider that accepts and never answers: the stop request ends the call, long before its
// receive time-out (a minute here; 1000 s in the passes).
TEST_F(TransportLimits, StopRequestEndsACallThatNeverGetsAnAnswer)
{
    RawServer silent;
    HttpRequest r = postTo(silent.Url());
    r.connectTimeoutMs = r.sendTimeoutMs = r.receiveTimeoutMs = 60000;
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RequestStop();
    });
    try {
        PerformHttp(r);
        ADD_FAILURE() << "the call ended without an error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains("the program is stopping")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(silent.Url())) << e.text().toStdString();
    }
    stopper.join();
}

TEST_F(TransportLimits, NoCallStartsOnceTheStopIsRequested)
{
    RawServer silent;
    RequestStop();
    try {
        PerformHttp(postTo(silent.Url()));
        ADD_FAILURE() << "the call ended without an error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains("not started: the program is stopping")) << e.text().toStdString();
    }
}

// An answer that keeps coming, each piece well within the receive time-out, is read whole even
// when it takes longer than send and receive time-outs added together.
TEST_F(TransportLimits, ReceiveTimeOutBoundsEachWaitNotTheWholeAnswer)
{
    const int pieces = 8;
    RawServer slow([](int fd) {
        readRequestHead(fd);
        writeAll(fd,
            QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: ") + QByteArray::number(pieces) +
                "\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < pieces; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(350));
            writeAll(fd, "x");
        }
    });
    HttpRequest r = postTo(slow.Url());
    r.connectTimeoutMs = 2000;
    r.sendTimeoutMs = 1000;
    r.receiveTimeoutMs = 1500;  // 8 pieces 350 ms apart: 2.8 s in all, more than send + receive
    const HttpResponse answer = PerformHttp(r);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArray(pieces, 'x'));
}

TEST_F(TransportLimits, AnswerThatStopsComingEndsAfterTheReceiveTimeOut)
{
    RawServer stalls([](int fd) {
        readRequestHead(fd);
        writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
        std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    });
    HttpRequest r = postTo(stalls.Url());
    r.sendTimeoutMs = 300;
    r.receiveTimeoutMs = 300;
    try {
        PerformHttp(r);
        ADD_FAILURE() << "the call ended without an error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains("timed out: nothing received")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("receive time-out is 300 ms")) << e.text().toStdString();
    }
}

// A redirect comes back as the provider's answer: the call never goes on to another address.
TEST_F(TransportLimits, ARedirectIsNotFollowed)
{
    std::atomic<int> requests {0};
    std::optional<RawServer> moved;
    moved.emplace([&](int fd) {
        readRequestHead(fd);
        ++requests;
        writeAll(fd, "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
        // What comes on the connection for a second, or until the client closes it: a request
        // that followed the redirect is counted here, and gets no answer.
        timeval wait {1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QByteArray more;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            more.append(buf, n);
        requests += int(more.count("HTTP/1.1\r\n"));
    });
    HttpRequest r = postTo(moved->Url());
    r.receiveTimeoutMs = 5000;
    try {
        EXPECT_EQ(PerformHttp(r).status, 302);
    } catch (const ProviderCallError& e) {
        ADD_FAILURE() << e.text().toStdString();
    }
    moved.reset();  // the server has seen every request once it is gone
    EXPECT_EQ(requests, 1);
}

// Only http and https: an address of another scheme fails before anything is sent.
TEST_F(TransportLimits, OtherSchemesAreRefused)
{
    RawServer listening;
    const QString port = listening.Url().section(':', 2).section('/', 0, 0);
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1:%1/x").arg(port),
             QStringLiteral("gopher://127.0.0.1:%1/x").arg(port), QStringLiteral("dict://127.0.0.1:%1/x").arg(port)}) {
        SCOPED_TRACE(url.toStdString());
        try {
            PerformHttp(postTo(url));
            ADD_FAILURE() << "the call ended without an error";
        } catch (const ProviderCallError& e) {
            EXPECT_TRUE(e.text().contains("not supported") || e.text().contains("disabled")) << e.text().toStdString();
        }
    }
}

}  // namespace
