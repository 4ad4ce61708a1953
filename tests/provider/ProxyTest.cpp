// Calls through a real HTTP proxy (tinyproxy with basic authentication), and direct calls.
#include "ChannelTestSupport.h"
#include "common/EnvGuard.h"
#include "common/Tinyproxy.h"

#include "provider/BoxServiceSoap.h"
#include "provider/ProxyStep.h"
#include "provider/ServiceRegistry.h"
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

const char* const kProxyUser = "tessa";
const char* const kProxyPassword = "Pr0xyPw";


class ProxyCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("tinyproxy").isEmpty())
            GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy-bin, see scripts/setup)";
        proxy = std::make_unique<Tinyproxy>(kProxyUser, kProxyPassword);
        ASSERT_TRUE(proxy->running) << "tinyproxy did not come up on 127.0.0.1:" << proxy->port;
        server.SetAnswer(200, CaptureServer::Answer(kDefaultBoxNamespace, "GetMessageID", "77"));
        PointChannelAt(rio, ChannelKind::HTTPRIOV8BoxSrv, server.Host());
    }
    QString proxyPort() const { return QString::number(proxy->port); }
    static bool viaProxy(const CapturedRequest& r) { return r.Header("Via").find("tinyproxy") != std::string::npos; }

    std::unique_ptr<Tinyproxy> proxy;
    CaptureServer server;
    THTTPRIO rio;
};

TEST_F(ProxyCalls, ProxyStepSendsDescriptionAndCallThroughProxyWithCredentials)
{
    ApplyProxyStep(rio, 1, "127.0.0.1", proxyPort(), kProxyUser, kProxyPassword);
    EXPECT_EQ(BoxServiceSoap(rio).GetMessageID("u", "p", 1), "77");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const CapturedRequest& r : requests)
        EXPECT_TRUE(viaProxy(r)) << r.method << " " << r.path;
}

TEST_F(ProxyCalls, WrongProxyPasswordFailsWithoutShowingIt)
{
    ApplyProxyStep(rio, 1, "127.0.0.1", proxyPort(), kProxyUser, "WrongPw9");
    try {
        BoxServiceSoap(rio).GetMessageID("u", "p", 1);
        FAIL() << "no error";
    } catch (const ProviderCallError& e) {
        // tinyproxy refuses wrong credentials with 401, missing ones with 407.
        EXPECT_TRUE(e.text().contains("HTTP 401") || e.text().contains("HTTP 407")) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains("WrongPw9"));
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ProxyCalls, EmptyProxyGoesDirect)
{
    rio.Proxy = "127.0.0.1:1";
    ApplyProxyStep(rio, 0, "127.0.0.1", proxyPort(), kProxyUser, kProxyPassword);
    EXPECT_EQ(BoxServiceSoap(rio).GetMessageID("u", "p", 1), "77");
    for (const CapturedRequest& r : server.Requests())
        EXPECT_FALSE(viaProxy(r));
}

TEST_F(ProxyCalls, EmptyProxyFollowsEnvironmentWithoutCredentials)
{
    ApplyProxyStep(rio, 0, "127.0.0.1", proxyPort(), kProxyUser, kProxyPassword);
    EnvGuard env("http_proxy", "http://127.0.0.1:" + proxyPort().toUtf8());
    try {
        BoxServiceSoap(rio).GetMessageID("u", "p", 1);
        FAIL() << "no error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains("407")) << e.text().toStdString();
    }
}

}  // namespace
