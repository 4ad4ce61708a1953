// The provider settings, the channels of a provider session, and the proxy and time-out steps.
#include "provider/ProviderChannels.h"
#include "provider/ProviderConfig.h"
#include "provider/ProviderSession.h"
#include "provider/ProxyStep.h"
#include "provider/THTTPRIO.h"
#include "util/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One row per channel of ProviderSession, reached through the member pointer `channel`, with the
// settings the session is expected to give that channel.
struct ChannelCase {
    const char* name;
    THTTPRIO ProviderSession::*channel;
    const char* location;
    const char* service;
    const char* port;
    bool utf8;
    int timeoutMs;  // connect, send and receive; 0: the transport's defaults
};

const std::vector<ChannelCase> kChannels = {
    {"HTTPRIO1", &ProviderSession::HTTPRIO1, "https://sms.example.test:8443/WebService/SMSService2.asmx?WSDL",
        "SmsService2", "SmsService2Soap", true, 1000000},
    {"HTTPRIORec", &ProviderSession::HTTPRIORec, "https://sms.example.test:8443/webservice/inboxservice.asmx?wsdl",
        "InboxService", "InboxServiceSoap", true, 1000000},
    {"HTTPRIOConnect", &ProviderSession::HTTPRIOConnect,
        "https://sms.example.test:8443//WebService/SMSService2.asmx?WSDL", "SmsService2", "SmsService2Soap", false, 0},
    {"HTTPRIOV8BoxSrv", &ProviderSession::HTTPRIOV8BoxSrv,
        "https://sms.example.test:8443/WebService/V8/BoxService.asmx?WSDL", "BoxService", "BoxServiceSoap", true,
        1000000},
};

// Building the session alone must set up all four channels; proxy, credentials and the
// before-execute hook stay empty.
TEST(ProviderSession, FourChannelsSetUpOnceFromTheConfig)
{
    ProviderConfig config;
    config.Host = "https://sms.example.test:8443";
    ProviderSession session(config);
    for (const ChannelCase& c : kChannels) {
        // `session.*c.channel` applies the member pointer, so one loop checks every channel
        // against its row.
        const THTTPRIO& rio = session.*c.channel;
        EXPECT_EQ(rio.WSDLLocation, c.location) << c.name;
        EXPECT_EQ(rio.Service, c.service) << c.name;
        EXPECT_EQ(rio.Port, c.port) << c.name;
        EXPECT_EQ(rio.UseUTF8InHeader, c.utf8) << c.name;
        EXPECT_EQ(rio.ConnectTimeout, c.timeoutMs) << c.name;
        EXPECT_EQ(rio.SendTimeout, c.timeoutMs) << c.name;
        EXPECT_EQ(rio.ReceiveTimeout, c.timeoutMs) << c.name;
        EXPECT_TRUE(rio.Proxy.isEmpty()) << c.name << ": the environment's proxy until ApplyProxy";
        EXPECT_TRUE(rio.UserName.isEmpty() && rio.Password.isEmpty()) << c.name;
        EXPECT_FALSE(rio.OnBeforeExecute) << c.name;
    }
}

TEST(ConfigureChannel, LeavesTheTransportAlone)
{
    for (ChannelKind kind :
        {ChannelKind::HTTPRIO1, ChannelKind::HTTPRIORec, ChannelKind::HTTPRIOConnect, ChannelKind::HTTPRIOV8BoxSrv}) {
        THTTPRIO rio;
        rio.Proxy = "kept:1";
        rio.ConnectTimeout = 5;
        ConfigureChannel(rio, kind, ProviderConfig());
        EXPECT_EQ(rio.WSDLLocation, "http://127.0.0.1:8093" + ChannelDescriptionPath(kind));
        EXPECT_EQ(rio.Proxy, "kept:1") << "transport settings stay";
        EXPECT_EQ(rio.ConnectTimeout, 5);
        EXPECT_EQ(rio.SendTimeout, 0);
    }
}

TEST(ProviderConfig, DefaultsAndIniValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("InitPrg.ini");

    // Loading from a path with no file must give the same values as a default-constructed
    // ProviderConfig.
    ProviderConfig none = ProviderConfig::LoadFrom(ini);  // no file at all
    EXPECT_EQ(none.Host, "http://127.0.0.1:8093");
    EXPECT_EQ(none.SmsNamespace, "http://tempuri.org/");
    EXPECT_EQ(none.BoxNamespace, "http://tempuri.org/BoxService/");
    EXPECT_EQ(ProviderConfig().Host, none.Host);
    EXPECT_EQ(ProviderConfig().SmsNamespace, none.SmsNamespace);
    EXPECT_EQ(ProviderConfig().BoxNamespace, none.BoxNamespace);

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DataBase]\nHost=wrong\n[Provider]\nHost=https://sms.example.test:8443//\nSmsNamespace=http://a.test/\n"
            "BoxNamespace=\n");
    f.close();
    // Load reads from the program folder, so the test points it at the temporary directory and
    // resets it afterwards so later tests see no change.
    SetProgramFolder(dir.path() + "/");
    const ProviderConfig c = ProviderConfig::Load();
    SetProgramFolder(QString());
    EXPECT_EQ(c.Host, "https://sms.example.test:8443");
    EXPECT_EQ(c.SmsNamespace, "http://a.test/");
    EXPECT_EQ(c.BoxNamespace, "http://tempuri.org/BoxService/") << "an empty key keeps its default";
}

// Expected channel fields after the proxy step for one value of the use flag.
struct ProxyCase {
    int use;
    const char* proxy;
    const char* user;
    const char* password;
};

const std::vector<ProxyCase> kProxyCases = {
    {1, "10.0.0.5:3128", "puser", "ppass"},
    {0, "", "", ""},
    {2, "", "", ""},
    {-1, "", "", ""},
};

TEST(ProxyStep, UseOneSetsProxyOtherValuesEmptyIt)
{
    for (const ProxyCase& c : kProxyCases) {
        THTTPRIO rio;
        rio.Proxy = "old:1";
        rio.UserName = "old";
        rio.Password = "old";
        // The channel starts with stale values, so the cases show that a flag other than 1 empties
        // them rather than leaving them.
        ApplyProxyStep(rio, ProxySettings {c.use, "10.0.0.5", "3128", "puser", "ppass"});
        EXPECT_EQ(rio.Proxy, c.proxy) << c.use;
        EXPECT_EQ(rio.UserName, c.user) << c.use;
        EXPECT_EQ(rio.Password, c.password) << c.use;
    }
}

TEST(ProviderSession, ApplyProxyReachesAllFourChannels)
{
    ProviderSession session {ProviderConfig()};
    for (const ProxyCase& c : kProxyCases) {
        // Each case first applies a use-1 proxy, so a following non-1 case must clear values the
        // session itself set.
        session.ApplyProxy(ProxySettings {1, "old", "1", "old", "old"});
        session.ApplyProxy(ProxySettings {c.use, "10.0.0.5", "3128", "puser", "ppass"});
        for (const ChannelCase& ch : kChannels) {
            const THTTPRIO& rio = session.*ch.channel;
            EXPECT_EQ(rio.Proxy, c.proxy) << ch.name << " " << c.use;
            EXPECT_EQ(rio.UserName, c.user) << ch.name << " " << c.use;
            EXPECT_EQ(rio.Password, c.password) << ch.name << " " << c.use;
            // ConnectTimeout stands in for all three time-outs: the proxy step must leave the
            // values set at construction.
            EXPECT_EQ(rio.ConnectTimeout, ch.timeoutMs) << ch.name << ": time-outs stay";
        }
    }
}

TEST(TimeoutStep, SetsAllThree)
{
    THTTPRIO rio;
    // 1000000 is the time-out that every channel except HTTPRIOConnect gets at construction.
    ApplyTimeoutStep(rio, 1000000);
    EXPECT_EQ(rio.ConnectTimeout, 1000000);
    EXPECT_EQ(rio.SendTimeout, 1000000);
    EXPECT_EQ(rio.ReceiveTimeout, 1000000);
}

}  // namespace
