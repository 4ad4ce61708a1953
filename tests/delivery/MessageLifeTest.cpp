// Whole lives of one message: from the queue through the dispatch, the re-check and the
// delivery poll to a final state, with the simulator's answers changing on the way.
#include "DeliveryRows.h"
#include <gtest/gtest.h>

namespace {
QJsonObject Scenario(const QString& deliveryState, const QJsonObject& sendFailure = QJsonObject())
{
    QJsonObject s {{"send", QJsonObject {{"first_message_id", 7000}}},
        {"delivery", QJsonObject {{"default", QJsonArray {QJsonObject {{"after_s", 0}, {"state", deliveryState}}}}}}};
    if (!sendFailure.isEmpty())
        s["operations"] = QJsonObject {{"SendMessage", sendFailure}};
    return s;
}

int Queue(EngineGateway& g)
{
    return g.db.insertSms({{"Phone", "09121112222"}, {"Msg", "life"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 0},
        {"TryNo", 0}, {"TryMax", 3}, {"AutoSendDate", DbText(g.db.now())}, {"IsNeedDelivery", 1}});
}
}

TEST(MessageLife, QueuedAcceptedPendingDelivered)
{
    EngineGateway g(Scenario(QStringLiteral("Pending")));
    AddLine(g, "3000");
    const int id = Queue(g);
    const QDateTime start = g.db.now();
    g.Connect();

    g.engine->SendPendingMessages();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, id, "Send_RefCode").toInt(), 7000);
    EXPECT_EQ(Col(g, id, "TryNo").toInt(), 1);

    g.db.setNow(start.addSecs(2));
    g.engine->TimerMainTimer();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 7);
    EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 1);

    g.sim.SetScenario(Scenario(QStringLiteral("SentToMobile")));
    g.db.setNow(start.addSecs(10));  // still resting
    g.engine->TimerMainTimer();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 7);

    g.db.setNow(start.addSecs(30));
    g.engine->TimerMainTimer();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 3);
    EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 2);

    g.db.setNow(start.addSecs(60));  // final: polled no more
    g.engine->TimerMainTimer();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 2);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
}

TEST(MessageLife, AnswerLostThenRecheckFindsTheIdThenDelivered)
{
    // The provider takes the message but its answer never arrives.
    EngineGateway g(Scenario(QStringLiteral("SentToMobile"), QJsonObject {{"fail", "drop_answer"}, {"times", 1}}));
    AddLine(g, "3000");
    const int id = Queue(g);
    g.Connect();

    g.engine->SendPendingMessages();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    EXPECT_TRUE(Col(g, id, "Send_RefCode").isNull());
    EXPECT_EQ(Col(g, id, "TryNo").toInt(), 0);

    g.engine->CheckTimedOutMessages();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, id, "Send_RefCode").toInt(), 7000) << "the ID the simulator gave that checking ID";
    EXPECT_EQ(Col(g, id, "TryNo").toInt(), 1) << "the accepted send counts one try";
    EXPECT_EQ(Col(g, id, "typeof(Comment)").toString(), QStringLiteral("text"));
    EXPECT_EQ(Col(g, id, "Comment").toString(), QString());

    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 3);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 1) << "never sent twice";
}

TEST(MessageLife, TheProviderNeverHadItGoesOutAgainWithoutSpendingATry)
{
    // The connection drops before the provider took the message; it is on its last try.
    for (const int tryNo : {0, 2}) {
        SCOPED_TRACE(tryNo);
        EngineGateway g(Scenario(QStringLiteral("SentToMobile"), QJsonObject {{"fail", "drop"}, {"times", 1}}));
        AddLine(g, "3000");
        const int id = Queue(g);
        g.db.exec(QStringLiteral("UPDATE Sms_Sms SET TryNo = ? WHERE Sms_Id = ?"), {tryNo, id});
        const QDateTime start = g.db.now();
        g.Connect();

        g.engine->TimerMainTimer();  // dispatch and re-check: "never received" is not believed yet
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
        ASSERT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 1);

        g.db.setNow(start.addSecs(180));  // believed: it waits a minute for its next try
        g.engine->TimerMainTimer();
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
        EXPECT_EQ(Col(g, id, "TryNo").toInt(), tryNo);

        g.db.setNow(start.addSecs(240));  // due again
        g.engine->TimerMainTimer();
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 0);
        EXPECT_TRUE(Col(g, id, "Send_RefCode").isNull());
        g.engine->TimerMainTimer();  // sent again, accepted and delivered
        EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 2);
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 3);
        EXPECT_EQ(Col(g, id, "TryNo").toInt(), tryNo + 1);
    }
}
