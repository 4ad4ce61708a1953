// The stored proxy takes effect at the next press of a connection button, end to end through a
// real proxy.
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "common/Tinyproxy.h"
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {
// Counts the simulator's recorded requests for op that carry a Via header, which a forwarding
// proxy adds. A direct call adds nothing to the count.
int viaProxy(Gateway& g, const QString& op)
{
    int n = 0;
    for (const QJsonObject& r : g.sim.Requests(op))
        if (r.value(QStringLiteral("headers")).toObject().contains(QStringLiteral("Via")))
            ++n;
    return n;
}

// One line, and the proxy stored with the given password.
void storeLineAndProxy(Gateway& g, quint16 port, const QString& password)
{
    // A single dedicated line with its account, so each credit request belongs to one line.
    g.db.exec(QStringLiteral(
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
    // The port and password are bound to the two placeholders. Connect then starts with this proxy
    // already stored.
    g.db.exec(QStringLiteral("INSERT INTO Sms_Setup (Proxy_Use, Proxy_IP, Proxy_Port, Proxy_UserName, Proxy_Password) "
                             "VALUES (1, '127.0.0.1', ?, 'school', ?)"),
        {int(port), password});
    g.Connect();
}
}

// The total of GetRemainingCredit requests grows 1, 2, 3, while the proxied count goes 0, 1, 1:
// the first call after start-up goes direct, the next one after Connect goes through the proxy,
// and the one after Proxy_Use=0 and Disconnect goes direct again.
TEST(ProxyThroughButtons, StoredProxyIsUsedFromTheNextPressOn)
{
    Tinyproxy proxy(QStringLiteral("school"), QStringLiteral("pr0xy"));
    if (!proxy.running)
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy-bin, see scripts/setup)";
    Gateway g;
    storeLineAndProxy(g, proxy.port, QStringLiteral("pr0xy"));

    g.form->UpdateChargeRecord();  // right after start-up: no proxy of its own yet
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 1);
    EXPECT_EQ(viaProxy(g, QStringLiteral("GetRemainingCredit")), 0);

    g.form->btnConnectClick();
    // The timers are stopped so that only the explicit UpdateChargeRecord calls add requests,
    // which keeps the counts exact.
    g.StopTimers();
    g.form->UpdateChargeRecord();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 2);
    EXPECT_EQ(viaProxy(g, QStringLiteral("GetRemainingCredit")), 1) << "the credit call goes through the stored proxy";
    // The credit is stored only when the proxied call got through.
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Charj")), QStringLiteral("100000"));

    g.db.exec(QStringLiteral("UPDATE Sms_Setup SET Proxy_Use = 0"));
    g.form->btnDisconnectClick();
    g.form->UpdateChargeRecord();
    EXPECT_EQ(viaProxy(g, QStringLiteral("GetRemainingCredit")), 1) << "direct again after the next press";
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 3);
}

TEST(ProxyThroughButtons, WrongProxyPasswordMakesTheCallFailAsUnreachable)
{
    Tinyproxy proxy(QStringLiteral("school"), QStringLiteral("pr0xy"));
    if (!proxy.running)
        GTEST_SKIP() << "tinyproxy is not installed";
    Gateway g;
    storeLineAndProxy(g, proxy.port, QStringLiteral("wrong"));
    g.form->btnConnectClick();
    g.StopTimers();
    g.form->UpdateChargeRecord();
    // With a wrong password, the proxied call fails, and SMS_Charj holds this fixed text instead
    // of an amount.
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Charj")), QStringLiteral("خطا"));
}
