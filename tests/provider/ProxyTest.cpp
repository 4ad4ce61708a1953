// Calls through a real HTTP proxy (tinyproxy with basic authentication), and direct calls.
#include "ChannelTestSupport.h"
#include "common/EnvGuard.h"
#include "common/Tinyproxy.h"

#include "provider/ProviderSession.h"
#include "util/Errors.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <signal.h>

namespace {

// The credentials tinyproxy is started with; settings() passes the same user, and by default the
// same password.
const char* const kProxyUser = "tessa";
const char* const kProxyPassword = "Pr0xyPw";

class ProxyCalls : public ::testing::Test {
protected:
    // Without tinyproxy, every test in this fixture is skipped. Otherwise it starts with these
    // credentials, and the capture server answers GetMessageID with 77 until a test sets another
    // answer.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("tinyproxy").isEmpty())
            GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy-bin, see scripts/setup)";
        proxy = std::make_unique<Tinyproxy>(kProxyUser, kProxyPassword);
        ASSERT_TRUE(proxy->running) << "tinyproxy did not come up on 127.0.0.1:" << proxy->port;
        server.SetAnswer(200, CaptureServer::Answer(session.Config().BoxNamespace, "GetMessageID", "77"));
    }
    QString proxyPort() const { return QString::number(proxy->port); }
    // use is 1 for the tests that go through the proxy and 0 for those that go direct or follow
    // the environment; host and port always name the tinyproxy started here.
    ProxySettings settings(int use, const QString& password = kProxyPassword) const
    {
        return {use, "127.0.0.1", proxyPort(), kProxyUser, password};
    }
    // tinyproxy adds a Via header that names itself, so only a request that passed through it
    // carries the word.
    static bool viaProxy(const CapturedRequest& r) { return r.Header("Via").find("tinyproxy") != std::string::npos; }

    std::unique_ptr<Tinyproxy> proxy;
    CaptureServer server;
    // Initialised after server, because members are built in the order they are declared and
    // ConfigAt needs the server's host.
    ProviderSession session {ConfigAt(server.Host())};
};

TEST_F(ProxyCalls, ProxyStepSendsDescriptionAndCallThroughProxyWithCredentials)
{
    session.ApplyProxy(settings(1));
    EXPECT_EQ(session.Box().GetMessageID("u", "p", 1), "77");
    const auto requests = server.Requests();
    // The description and then the call, both passing through the proxy.
    ASSERT_EQ(requests.size(), 2u);
    for (const CapturedRequest& r : requests)
        EXPECT_TRUE(viaProxy(r)) << r.method << " " << r.path;
}

TEST_F(ProxyCalls, SessionProxyCarriesEveryChannel)
{
    session.ApplyProxy(settings(1));
    const QString sms = session.Config().SmsNamespace;
    server.SetAnswer(200, CaptureServer::Answer(sms, "GetRemainingCredit", "9"));
    EXPECT_EQ(session.Credit().GetRemainingCredit("u", "p"), "9");
    EXPECT_EQ(session.Check().GetRemainingCredit("u", "p"), "9");
    server.SetAnswer(200, CaptureServer::Answer(sms, "GetCount", "3"));
    EXPECT_EQ(session.Inbox().GetCount("u", "p", "3000", 0), 3);
    server.SetAnswer(200, CaptureServer::Answer(session.Config().BoxNamespace, "GetMessageID", "77"));
    EXPECT_EQ(session.Box().GetMessageID("u", "p", 1), "77");
    const auto requests = server.Requests();
    // Credit and Check both use the SMS namespace. Each of the four channels fetches a description
    // once before its call.
    ASSERT_EQ(requests.size(), 8u) << "four descriptions and four calls";
    for (const CapturedRequest& r : requests)
        EXPECT_TRUE(viaProxy(r)) << r.method << " " << r.path;
}

TEST_F(ProxyCalls, WrongProxyPasswordFailsWithoutShowingIt)
{
    session.ApplyProxy(settings(1, "WrongPw9"));
    try {
        session.Box().GetMessageID("u", "p", 1);
        FAIL() << "no error";
    } catch (const ProviderCallError& e) {
        // tinyproxy refuses wrong credentials with 401, missing ones with 407.
        EXPECT_TRUE(e.text().contains("HTTP 401") || e.text().contains("HTTP 407")) << e.text().toStdString();
        // The wrong password must not appear in the error text.
        EXPECT_FALSE(e.text().contains("WrongPw9"));
    }
    // A refusal by the proxy means no request at all reaches the capture server.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProxyCalls, EmptyProxyGoesDirect)
{
    // A channel proxy at port 1 would make the call fail. The call succeeding directly therefore
    // shows that ApplyProxy with use 0 replaced this value.
    session.HTTPRIOV8BoxSrv.Proxy = "127.0.0.1:1";
    session.ApplyProxy(settings(0));
    EXPECT_EQ(session.Box().GetMessageID("u", "p", 1), "77");
    for (const CapturedRequest& r : server.Requests())
        EXPECT_FALSE(viaProxy(r));
}

TEST_F(ProxyCalls, EmptyProxyFollowsEnvironmentWithoutCredentials)
{
    session.ApplyProxy(settings(0));
    // EnvGuard sets http_proxy for the rest of this scope. With use 0 the call follows it but
    // offers no credentials, so the proxy answers 407.
    EnvGuard env("http_proxy", "http://127.0.0.1:" + proxyPort().toUtf8());
    try {
        session.Box().GetMessageID("u", "p", 1);
        FAIL() << "no error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains("407")) << e.text().toStdString();
    }
}

// One thread's calls one after the other: each goes the way its own settings say, and the
// credentials of an earlier call are not offered by a later one.
TEST_F(ProxyCalls, EachCallTakesOnlyItsOwnSettings)
{
    session.ApplyProxy(settings(1));
    EXPECT_EQ(session.Box().GetMessageID("u", "p", 1), "77");
    session.ApplyProxy(settings(0));
    EXPECT_EQ(session.Box().GetMessageID("u", "p", 1), "77");
    const auto requests = server.Requests();
    // The description is fetched once, through the proxy, and the session reuses it for the direct
    // call.
    ASSERT_EQ(requests.size(), 3u) << "the description and two calls";
    EXPECT_TRUE(viaProxy(requests[0]));
    EXPECT_TRUE(viaProxy(requests[1]));
    EXPECT_FALSE(viaProxy(requests[2]));

    // The environment's proxy asks for credentials that this call has none of: it refuses the
    // call (a 407, or the connection reset while the request goes out) and nothing reaches the
    // server.
    EnvGuard env("http_proxy", "http://127.0.0.1:" + proxyPort().toUtf8());
    EXPECT_THROW(session.Box().GetMessageID("u", "p", 1), ProviderCallError);
    // The count stays at the three requests from before, so the refused call reached nothing.
    EXPECT_EQ(server.Requests().size(), 3u);
}

}  // namespace
