// Channel configuration, the provider settings and the proxy and time-out steps.
#include "provider/ProviderChannels.h"
#include "provider/ProviderConfig.h"
#include "provider/ProxyStep.h"
#include "provider/ServiceRegistry.h"
#include "provider/THTTPRIO.h"
#include "util/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct ChannelCase {
    ChannelKind kind;
    const char* location;
    const char* service;
    const char* port;
    bool utf8;
};

TEST(ConfigureChannel, FourChannelsAsTheMainWindowHasThem)
{
    const std::vector<ChannelCase> cases = {
        {ChannelKind::HTTPRIO1, "https://sms.example.test:8443/WebService/SMSService2.asmx?WSDL", "SmsService2", "SmsService2Soap", true},
        {ChannelKind::HTTPRIORec, "https://sms.example.test:8443/webservice/inboxservice.asmx?wsdl", "InboxService", "InboxServiceSoap", true},
        {ChannelKind::HTTPRIOConnect, "https://sms.example.test:8443//WebService/SMSService2.asmx?WSDL", "SmsService2", "SmsService2Soap", false},
        {ChannelKind::HTTPRIOV8BoxSrv, "https://sms.example.test:8443/WebService/V8/BoxService.asmx?WSDL", "BoxService", "BoxServiceSoap", false},
    };
    ProviderConfig config;
    config.Host = "https://sms.example.test:8443";
    for (const ChannelCase& c : cases) {
        THTTPRIO rio;
        rio.Proxy = "kept:1";
        rio.ConnectTimeout = 5;
        ConfigureChannel(rio, c.kind, config);
        EXPECT_EQ(rio.WSDLLocation, c.location);
        EXPECT_EQ(rio.Service, c.service);
        EXPECT_EQ(rio.Port, c.port);
        EXPECT_EQ(rio.UseUTF8InHeader, c.utf8) << c.location;
        EXPECT_EQ(rio.Proxy, "kept:1") << "transport settings stay";
        EXPECT_EQ(rio.ConnectTimeout, 5);
        EXPECT_FALSE(rio.OnBeforeExecute);
    }
}

TEST(ProviderConfig, DefaultsAndIniValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("InitPrg.ini");

    ProviderConfig none = ProviderConfig::LoadFrom(ini);  // no file at all
    EXPECT_EQ(none.Host, "http://127.0.0.1:8093");
    EXPECT_EQ(none.SmsNamespace, kDefaultSmsNamespace);
    EXPECT_EQ(none.BoxNamespace, kDefaultBoxNamespace);

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DataBase]\nHost=wrong\n[Provider]\nHost=https://sms.example.test:8443//\nSmsNamespace=http://a.test/\n"
            "BoxNamespace=\n");
    f.close();
    SetProgramFolder(dir.path() + "/");
    const ProviderConfig c = ProviderConfig::Load();
    SetProgramFolder(QString());
    EXPECT_EQ(c.Host, "https://sms.example.test:8443");
    EXPECT_EQ(c.SmsNamespace, "http://a.test/");
    EXPECT_EQ(c.BoxNamespace, kDefaultBoxNamespace) << "an empty key keeps its default";
}

struct ProxyCase {
    int use;
    const char* proxy;
    const char* user;
    const char* password;
};

TEST(ProxyStep, UseOneSetsProxyOtherValuesEmptyIt)
{
    const std::vector<ProxyCase> cases = {
        {1, "10.0.0.5:3128", "puser", "ppass"},
        {0, "", "", ""},
        {2, "", "", ""},
        {-1, "", "", ""},
    };
    for (const ProxyCase& c : cases) {
        THTTPRIO rio;
        rio.Proxy = "old:1";
        rio.UserName = "old";
        rio.Password = "old";
        ApplyProxyStep(rio, c.use, "10.0.0.5", "3128", "puser", "ppass");
        EXPECT_EQ(rio.Proxy, c.proxy) << c.use;
        EXPECT_EQ(rio.UserName, c.user) << c.use;
        EXPECT_EQ(rio.Password, c.password) << c.use;
    }
}

TEST(TimeoutStep, SetsAllThree)
{
    THTTPRIO rio;
    ApplyTimeoutStep(rio, 1000000);
    EXPECT_EQ(rio.ConnectTimeout, 1000000);
    EXPECT_EQ(rio.SendTimeout, 1000000);
    EXPECT_EQ(rio.ReceiveTimeout, 1000000);
}

}  // namespace
