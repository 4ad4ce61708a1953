// The passwords the store reads (the provider account's of Sms_SmsNumber, the proxy's of
// Sms_Setup) are secrets of the log from the moment they are read: no line shows them later,
// whatever text repeats them.
#include "SmsStoreFixture.h"
#include "data/SmsStore.h"
#include "util/Log.h"
#include <functional>

TEST_F(SmsStoreTest, PasswordsAreSecretsOnceRead)
{
    struct Case {
        const char* name;
        QString password;
        std::function<void(SmsStore&)> read;  // with the password stored where it reads
    };
    addLine("30001234", "school", "unused");
    addSms({});
    const std::vector<Case> cases = {
        {"the lines", "Line-Pw-7c1", [&](SmsStore& s) { (void)s.DedicatedLines(); }},
        {"the due messages", "Due-Pw-3b9", [&](SmsStore& s) { (void)s.DueMessages(); }},
        {"the proxy setup", "Proxy-Pw-5e2", [&](SmsStore& s) { (void)s.ReadProxySetup(); }},
    };
    SmsStore store(dm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("UPDATE Sms_SmsNumber SET Password = ?", {c.password});
        db.exec("DELETE FROM Sms_Setup");
        db.exec("INSERT INTO Sms_Setup (Proxy_Use, Proxy_IP, Proxy_Port, Proxy_UserName, Proxy_Password) "
                "VALUES (1, '10.1.2.3', 8080, 'proxyuser', ?)",
            {c.password});
        const QString fault = QStringLiteral("login refused: %1").arg(c.password);
        ASSERT_EQ(Log::Masked(fault), fault) << "known before the read";
        c.read(store);
        EXPECT_EQ(Log::Masked(fault), QStringLiteral("login refused: ***"));
    }
}
