// A message text stored as bytes that are no UTF-8 goes out as it reads (U+FFFD for each invalid
// sequence), and the log names the message, as for characters a SOAP request cannot carry.
#include "common/DispatchFixture.h"
#include "common/LogCapture.h"
#include <gtest/gtest.h>

using namespace Dispatch;

TEST(InvalidUtf8Text, SentAsReadAndLoggedWithTheMessage)
{
    // "Hé", a byte that starts no UTF-8 sequence, "llo"; and the same as it reads.
    const QString read = QString::fromUtf8("H\xC3\xA9\xEF\xBF\xBDllo");
    struct Case {
        const char* name;
        const char* stored;  // the SQL value of Msg
        bool warned;
    };
    const Case cases[] = {
        {"bytes stored as text", "CAST(X'48C3A9FF6C6C6F' AS TEXT)", true},
        {"bytes stored as a blob", "X'48C3A9FF6C6C6F'", true},
        {"a replacement character stored as UTF-8", "CAST(X'48C3A9EFBFBD6C6C6F' AS TEXT)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineGateway g;
        AddLine(g);
        const int id = AddDue(g, QStringLiteral("09120000001"));
        g.db.exec(QStringLiteral("UPDATE Sms_Sms SET Msg = %1 WHERE Sms_Id = ?").arg(QLatin1String(c.stored)), {id});
        Ready(g);
        LogCapture log(Log::Level::Warning);

        g.engine->SendPendingMessages();

        const QList<SentCall> calls = SentCalls(g);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().message.toStdString(), read.toStdString());
        const QStringList warnings =
            log.LinesWith(QStringLiteral("message %1: its stored text is not valid UTF-8").arg(id));
        EXPECT_EQ(warnings.size(), c.warned ? 1 : 0) << log.Text().toStdString();
    }
}
