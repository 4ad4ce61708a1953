// Two gateways on one database: the one that holds the lease sends and publishes the state,
// the other waits and says who sends; a clean stop hands the lease over at once, and a holder
// that stops renewing loses it once it expired.
#include "common/HeadlessEngine.h"
#include <QJsonArray>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Whether the marks an earlier holder left may still have a request on its way: not when it
// freed the lease, not when it was a process of this host that has ended (a crash and a
// restart); otherwise yes (another host, or a process that lives, frozen perhaps).
TEST(TwoGateways, AnEarlierHoldersMarksWaitOnlyWhileItMayStillBeCalling)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const QString me = QStringLiteral("%1 pid 999999 Tessaly from 2024-05-15 10:00:00").arg(QString::fromLocal8Bit(host));
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        _exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const auto row = [](const QString& holder, bool released) {
        LeaseRow r;
        r.Holder = holder;
        r.Released = released;
        return r;
    };
    const QString here = QString::fromLocal8Bit(host);
    struct Case {
        const char* name;
        LeaseRow previous;
        bool mayStillCall;
    } cases[] = {
        {"never held", row(QString(), true), false},
        {"freed at a clean stop", row(here + QStringLiteral(" pid 1 Tessaly from x"), true), false},
        {"a process of this host that ended", row(here + QStringLiteral(" pid %1 Tessaly from x").arg(dead), false), false},
        {"a process of this host that lives", row(here + QStringLiteral(" pid %1 Tessaly from x").arg(::getpid()), false), true},
        {"another host", row(QStringLiteral("elsewhere pid 1 Tessaly from x"), false), true},
        {"a name it cannot read", row(QStringLiteral("something else"), false), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseLease::MayStillBeCalling(c.previous, me), c.mayStillCall) << c.name;
}
