// The status server in the test's process, with database figures of the test's own: who gets an
// answer (Host header on loopback, TLS and the bearer token), what the paths answer, and an
// address in use.
#include "common/LogCapture.h"
#include "status/StatusServer.h"
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include "common/FreePort.h"
#include <gtest/gtest.h>
#include <httplib.h>

namespace {
// A reachable database and one sent row in the current hour with code 3, a reference and a count
// of 4; the /metrics case below looks for exactly that code and count in the body.
StoreFigures someFigures()
{
    StoreFigures f;
    f.databaseUp = true;
    f.serverNow = QDateTime::currentDateTime();
    // The row's time is the current time cut back to the full hour (14:37 gives 14:00), so it
    // lands in the latest hour whatever minute the test runs.
    f.sent = {{QDateTime(f.serverNow.date(), QTime(f.serverNow.time().hour(), 0)), 3, true, 4}};
    return f;
}

StatusSettings loopback(quint16 port)
{
    // Only the listen address is set, and token, certificate, key and folder are left empty; the
    // settings test shows that such a loopback address is Ready without TLS, so these servers
    // speak plain HTTP.
    return ParseStatusSettings(QStringLiteral("127.0.0.1:%1").arg(port), {}, {}, {}, {});
}

// A self-signed certificate for 127.0.0.1 and its key.
struct Certificate {
    // dir must stay declared before pem and key: members are initialised in declaration order, and
    // their initialisers call dir.filePath.
    QTemporaryDir dir;
    QString pem = dir.filePath(QStringLiteral("status.pem"));
    QString key = dir.filePath(QStringLiteral("status.key"));
    Certificate()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), key, QStringLiteral("-out"), pem, QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        // A missing openssl, a failing one or one still running after 60 seconds records a
        // non-fatal failure with its output, which holds both channels because they were merged.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            ADD_FAILURE() << "openssl: " << p.readAll().toStdString();
    }
};
}

TEST(StatusServer, OnLoopbackOnlyRequestsNamingThisServerAreAnswered)
{
    const quint16 port = FreeLoopbackPort();
    StatusServer server(loopback(port), someFigures);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Url(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    httplib::Client client("127.0.0.1", port);
    const std::string p = std::to_string(port);
    const struct {
        std::string host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + p, 200},
        {"127.0.0.1", 200},
        {"localhost:" + p, 200},
        {"LocalHost", 200},
        {"evil.example", 403},
        {"evil.example:" + p, 403},
        {"127.0.0.1:1" + p, 403},
        {"127.0.0.1.evil.example", 403},
        {"", 403},
    };
    for (const auto& c : cases) {
        const httplib::Headers headers {{"Host", c.host}};
        const auto res = client.Get("/metrics", headers);
        // A refused Host must still get a response, 403 rather than a dropped connection, or this
        // assert stops the test.
        ASSERT_TRUE(res) << c.host;
        EXPECT_EQ(res->status, c.status) << c.host;
    }
}

TEST(StatusServer, ThreePathsAndNotFoundForTheRest)
{
    const quint16 port = FreeLoopbackPort();
    StatusServer server(loopback(port), someFigures);
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", port);
    // An empty type or bodyHas matches anything, because find of an empty string returns 0, so
    // only the status is checked for the "/../etc/passwd" case.
    const struct {
        const char* path;
        int status;
        const char* type;
        const char* bodyHas;
    } cases[] = {
        {"/metrics", 200, "text/plain; version=0.0.4", "tessaly_queue_messages{code=\"3\"} 4"},
        {"/status.json", 200, "application/json", "\"database_up\": true"},
        {"/", 200, "text/html", "dir=\"rtl\""},
        {"/index.html", 404, "text/plain", "not found"},
        {"/metrics/extra", 404, "text/plain", "not found"},
        {"/../etc/passwd", 404, "", ""},
    };
    for (const auto& c : cases) {
        const auto res = client.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        // The check is a substring search, so a Content-Type such as "text/plain; version=0.0.4;
        // charset=utf-8" still passes.
        EXPECT_NE(res->get_header_value("Content-Type").find(c.type), std::string::npos) << c.path;
        EXPECT_NE(res->body.find(c.bodyHas), std::string::npos) << c.path << "\n" << res->body;
    }
    // Only GET is answered: a POST to a served path gets 404.
    EXPECT_EQ(client.Post("/metrics", "x", "text/plain")->status, 404);
    const auto page = client.Get("/");
    // rfind with a start position of 0 only matches at position 0, so this checks that the policy
    // begins with default-src 'none'.
    EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("default-src 'none'", 0), 0u);
}

TEST(StatusServer, WithATokenOnlyTlsAndTheBearerToken)
{
    Certificate cert;
    const quint16 port = FreeLoopbackPort();
    // The capture starts before the server does, so the start, every request and the stop below
    // are all in the log checked at the end.
    LogCapture log;
    const StatusSettings settings = ParseStatusSettings(QStringLiteral("127.0.0.1:%1").arg(port),
        QStringLiteral("tok-3f9a"), cert.pem, cert.key, {});
    // Ready needs the token together with the certificate and the key; any other state prints the
    // reason and ends the test.
    ASSERT_EQ(settings.state, StatusSettings::State::Ready) << settings.problem.toStdString();
    StatusServer server(settings, someFigures);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Url(), QStringLiteral("https://127.0.0.1:%1/").arg(port));

    httplib::SSLClient tls("127.0.0.1", port);
    // The certificate is self-signed, so the client would refuse it if verification stayed on.
    tls.enable_server_certificate_verification(false);
    // Refused are a token one character short, one character long, a lower-case scheme and the
    // Basic scheme; only the exact "Bearer" value with the exact token passes.
    const struct {
        const char* authorization;
        int status;
    } cases[] = {
        {nullptr, 401},
        {"Bearer tok-3f9", 401},
        {"Bearer tok-3f9a0", 401},
        {"bearer tok-3f9a", 401},
        {"Basic dG9rLTNmOWE=", 401},
        {"Bearer tok-3f9a", 200},
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        if (c.authorization)
            headers.emplace("Authorization", c.authorization);
        for (const char* path : {"/metrics", "/", "/status.json", "/nope"}) {
            const auto res = tls.Get(path, headers);
            ASSERT_TRUE(res) << path;
            // An unknown path gives 404 only once the token matches; without it, the answer is the
            // same 401 as for served paths, so an unauthorised client cannot tell them apart.
            const int expected = c.status == 200 && std::string(path) == "/nope" ? 404 : c.status;
            EXPECT_EQ(res->status, expected) << path << " with " << (c.authorization ? c.authorization : "none");
            if (res->status == 401) {
                EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer realm=\"tessaly\"");
            }
        }
    }
    // No plain HTTP there: the server speaks TLS only.
    httplib::Client plain("127.0.0.1", port);
    // The client gets 3 seconds to read, so it cannot hang on the TLS port; the test then only
    // requires that no 200 comes back.
    plain.set_read_timeout(3, 0);
    const auto res = plain.Get("/metrics", {{"Authorization", "Bearer tok-3f9a"}});
    EXPECT_FALSE(res && res->status == 200);
    server.Stop();
    // The log is read after Stop, and the token must appear nowhere in it.
    EXPECT_FALSE(log.Text().contains(QStringLiteral("tok-3f9a"))) << log.Text().toStdString();
}

TEST(StatusServer, AnAddressInUseIsLoggedAndTheServerStaysOff)
{
    const quint16 port = FreeLoopbackPort();
    StatusServer first(loopback(port), someFigures);
    ASSERT_TRUE(first.Start());
    // The capture starts after the first server is running, so it only holds what the second one
    // logs.
    LogCapture log;
    StatusServer second(loopback(port), someFigures);
    EXPECT_FALSE(second.Start());
    EXPECT_FALSE(second.Running());
    EXPECT_TRUE(log.Text().contains(QStringLiteral("127.0.0.1:%1 cannot be bound").arg(port))) << log.Text().toStdString();
    httplib::Client client("127.0.0.1", port);
    // The failed second bind leaves the first server answering on the same port.
    ASSERT_TRUE(client.Get("/metrics"));
}

TEST(StatusServer, DatabaseFiguresAreReadOnceForFiveSeconds)
{
    const quint16 port = FreeLoopbackPort();
    // The count is atomic, so it stays exact even if the server calls the reader from a thread
    // other than the test's.
    std::atomic<int> reads {0};
    StatusServer server(loopback(port), [&reads] {
        ++reads;
        return someFigures();
    });
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", port);
    // The four requests go out back to back, well inside the five seconds named by the test, so
    // all of them must share a single read.
    for (const char* path : {"/metrics", "/", "/status.json", "/metrics"})
        ASSERT_EQ(client.Get(path)->status, 200);
    EXPECT_EQ(reads.load(), 1);
}
