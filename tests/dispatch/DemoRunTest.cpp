// What `bash scripts/run` shows: the demo database's queued messages go out through the
// simulator with the demo scenario, after the program's own start-up.
#include "common/DispatchFixture.h"
#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace Dispatch;

TEST(DemoRun, QueuedDemoMessagesReachCodeTwoWithTheSimulatorsIds)
{
    QFile file(QStringLiteral(TESSALY_SOURCE_DIR "/tools/provider-sim/demo-scenario.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(scenario.isEmpty());
    EngineGateway g(scenario, true);
    g.Start();
    g.StopTimers();
    ASSERT_FALSE(g.engine->ServiceDown) << "the start-up's connection check reached the simulator";

    g.engine->SendPendingMessages();  // the sending step of the first main tick

    // Two demo messages share group 1, the third is group 2: two calls, IDs counted from 5001.
    ASSERT_EQ(SentCalls(g).size(), 2);
    QSqlQuery q(g.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Send_FeedBack, Send_RefCode, TryNo FROM Sms_Sms ORDER BY Send_RefCode")));
    QList<qint64> refs;
    while (q.next()) {
        EXPECT_EQ(q.value(0).toInt(), 2);
        EXPECT_EQ(q.value(2).toInt(), 1);
        refs << q.value(1).toLongLong();
    }
    EXPECT_EQ(refs, (QList<qint64> {5001, 5002, 5003}));
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("1"));
}
