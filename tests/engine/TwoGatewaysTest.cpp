// Two gateways on one database: the one that holds the lease sends and publishes the state,
// the other waits and says who sends; a clean stop hands the lease over at once, and a holder
// that stops renewing loses it once it expired.
#include "common/HeadlessEngine.h"
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {
const QString kWaiting = QString::fromUtf8("سرور ديگري در حال ارسال است: ");

bool toldWaiting(const FakeOperator& op)
{
    for (const QString& t : op.statusTexts)
        if (t.startsWith(kWaiting))
            return true;
    return false;
}
}

TEST(TwoGateways, OneSendsTheOtherWaitsAndTakesOverAtACleanStop)
{
    Headless first;  // its database, its simulator
    const int a = first.AddDue(QStringLiteral("09121111111"));
    first.engine->ConnectAtStartUp(nullptr);
    ASSERT_EQ(first.engine->Lease().Current(), DatabaseLease::State::Held);

    // A second gateway on the same settings and database.
    FakeOperator op2;
    FakeReceiptOutput receipts2;
    auto second = std::make_unique<GatewayEngine>(op2, receipts2);
    second->PrepareStartUp();
    ASSERT_TRUE(second->OpenDatabase());
    second->ConnectAtStartUp(nullptr);
    EXPECT_EQ(second->Lease().Current(), DatabaseLease::State::Waiting);
    first.db.exec(QStringLiteral("UPDATE Str_Config SET xDescription = 'x' WHERE xValue = 'SMS_Status'"));

    second->TimerMainTimer();
    EXPECT_TRUE(op2.confirmations.isEmpty()) << "the standby sends nothing";
    EXPECT_TRUE(toldWaiting(op2));
    EXPECT_TRUE(std::any_of(op2.statusTexts.cbegin(), op2.statusTexts.cend(),
        [&](const QString& t) { return t.contains(first.engine->Lease().Me()); }))
        << "the standby names the holder";
    second->ReceiveInbox();
    EXPECT_EQ(first.Config(QStringLiteral("SMS_Status")), "x") << "the standby publishes no state";
    EXPECT_TRUE(second->TimerMain.Enabled()) << "it tries again at every tick";

    first.engine->TimerMainTimer();
    EXPECT_EQ(first.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
    EXPECT_NE(first.FeedBack(a), 0) << "sent by the holder";

    const int b = first.AddDue(QStringLiteral("09122222222"));
    first.engine->Shutdown(nullptr);
    second->TimerMainTimer();
    EXPECT_EQ(second->Lease().Current(), DatabaseLease::State::Held) << "taken over at the next tick";
    EXPECT_NE(first.FeedBack(b), 0) << "sent by the new holder";
    EXPECT_EQ(first.sim.Requests(QStringLiteral("SendMessage")).size(), 2) << "nothing sent again";
    second->Shutdown(nullptr);
}

TEST(TwoGateways, AHolderThatStopsRenewingIsReplacedOnceItsLeaseExpired)
{
    Headless first;
    first.engine->ConnectAtStartUp(nullptr);
    ASSERT_EQ(first.engine->Lease().Current(), DatabaseLease::State::Held);
    FakeOperator op2;
    FakeReceiptOutput receipts2;
    GatewayEngine second(op2, receipts2);
    second.PrepareStartUp();
    ASSERT_TRUE(second.OpenDatabase());
    second.ConnectAtStartUp(nullptr);
    ASSERT_EQ(second.Lease().Current(), DatabaseLease::State::Waiting);

    // The first freezes: the database's clock passes its lease.
    first.db.setNow(first.db.now().addSecs(first.engine->Lease().LeaseSec() + 1));
    second.TimerMainTimer();
    EXPECT_EQ(second.Lease().Current(), DatabaseLease::State::Held);

    // Resumed before its own deadline noticed anything, the first goes to send: the fence on
    // its marks refuses the batch, and it is not sent.
    const int id = first.AddDue(QStringLiteral("09123333333"));
    first.sim.ClearLog();
    EXPECT_FALSE(first.engine->SendPendingMessages());
    EXPECT_EQ(first.FeedBack(id), 0) << "the replaced gateway marks nothing";
    EXPECT_TRUE(first.sim.Requests(QStringLiteral("SendMessage")).isEmpty()) << "and sends nothing";
}
