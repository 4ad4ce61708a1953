// The database's lease on the embedded database, through two connections that stand for two
// gateways: who may take it when, the epoch at each change of holder, the fence on a batch's
// marks, the release, and two connections racing for a free lease.
#include "SmsStoreFixture.h"
#include "common/LogCapture.h"
#include "data/ConnectDatabase.h"
#include "data/SmsStore.h"
#include <QSemaphore>
#include <atomic>
#include <thread>

namespace {

const QString kA = QStringLiteral("host-a pid 11 tessaly-service from 2024-05-15 09:00:00");
const QString kB = QStringLiteral("host-b pid 22 Tessaly from 2024-05-15 09:30:00");
constexpr int kLeaseSec = 30;

class Lease : public SmsStoreTest {
protected:
    void SetUp() override
    {
        SmsStoreTest::SetUp();
        ASSERT_TRUE(ConnectDatabase(&dmB, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase")));
        ASSERT_TRUE(a.LeaseTableReady());
        ASSERT_TRUE(b.LeaseTableReady());
    }
    void after(int seconds)
    {
        db.setNow(db.now().addSecs(seconds));
    }
    SmsStore a {dm};
    TDMMain dmB;
    SmsStore b {dmB};
};

struct Step {
    const char* what;
    char who;  // 'a' or 'b' takes (or renews); 'r' a releases; 'R' b releases
    int secondsBefore;  // the clock moves on this much first
    const char* holder;  // "a", "b" or "" (none live) after the step
    int epoch;
};

// One table of moves between two gateways: the lease goes only to a free or expired lease, a
// renewal keeps the epoch, every new holder starts a new one.
const Step kSteps[] = {
    {"a takes the free lease", 'a', 0, "a", 1},
    {"b cannot take a live lease", 'b', 10, "a", 1},
    {"a renews: same epoch", 'a', 10, "a", 1},
    {"b still cannot, 29 s after the renewal", 'b', 29, "a", 1},
    {"b takes the lease once it expired", 'b', 2, "b", 2},
    {"a, back from a freeze, cannot take it", 'a', 1, "b", 2},
    {"b releases it", 'R', 1, "", 2},
    {"a takes the released lease", 'a', 1, "a", 3},
    {"a releases, and takes it again: still its own epoch", 'r', 1, "", 3},
    {"a again", 'a', 1, "a", 3},
};

TEST_F(Lease, MovesBetweenTwoGatewaysAsTheTableSays)
{
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.what);
        after(s.secondsBefore);
        switch (s.who) {
        case 'a':
            (void)a.TakeLease(kA, kLeaseSec);
            break;
        case 'b':
            (void)b.TakeLease(kB, kLeaseSec);
            break;
        case 'r':
            a.ReleaseLease(kA);
            break;
        case 'R':
            b.ReleaseLease(kB);
            break;
        }
        const LeaseRow row = a.ReadLease();
        const QString expected = QLatin1String(s.holder) == QLatin1String("a") ? kA
            : QLatin1String(s.holder) == QLatin1String("b")                    ? kB
                                                                               : QString();
        EXPECT_EQ(row.Live, !expected.isEmpty());
        if (!expected.isEmpty())
            EXPECT_EQ(row.Holder, expected);
        EXPECT_EQ(row.Epoch, s.epoch);
    }
}

TEST_F(Lease, MarksAreWrittenOnlyUnderTheHoldersEpoch)
{
    addLine("30001234", "school", "pw");
    const int id = addSms({});
    const SendOutcome mark {id, now(), QVariant(), 10, QVariant(0), QStringLiteral("Time Out Server")};

    const LeaseRow taken = a.TakeLease(kA, kLeaseSec);
    const LeaseFence fenceA {kA, taken.Epoch, kLeaseSec};
    after(kLeaseSec + 1);
    (void)b.TakeLease(kB, kLeaseSec);  // a froze past its lease; b took over

    EXPECT_FALSE(a.MarkSendOutcomes({id}, mark, fenceA)) << "a's batch is not marked, so it is not sent";
    EXPECT_EQ(smsValue(id, QStringLiteral("Send_FeedBack")).toInt(), 0);
    EXPECT_EQ(a.ReadLease().Holder, kB) << "the refused fence leaves b's lease alone";

    const LeaseRow bs = b.ReadLease();
    EXPECT_TRUE(b.MarkSendOutcomes({id}, mark, LeaseFence {kB, bs.Epoch, kLeaseSec}));
    EXPECT_EQ(smsValue(id, QStringLiteral("Send_FeedBack")).toInt(), 10);
}

TEST_F(Lease, AFenceAlsoFailsOnceTheLeaseExpiredWithNobodyElse)
{
    addLine("30001234", "school", "pw");
    const int id = addSms({});
    const SendOutcome mark {id, now(), QVariant(), 10, QVariant(0), QStringLiteral("Time Out Server")};
    const LeaseRow taken = a.TakeLease(kA, kLeaseSec);
    after(kLeaseSec + 1);
    EXPECT_FALSE(a.MarkSendOutcomes({id}, mark, LeaseFence {kA, taken.Epoch, kLeaseSec}));
    EXPECT_EQ(smsValue(id, QStringLiteral("Send_FeedBack")).toInt(), 0);
}

TEST_F(Lease, TwoConnectionsRacingForAFreeLeaseMakeOneHolder)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        after(kLeaseSec + 1);  // whoever held it: expired
        std::atomic<int> holders {0};
        std::atomic<int> failures {0};
        QSemaphore ready, go;
        auto gateway = [&](const QString& me) {
            TDMMain connection;
            if (!ConnectDatabase(&connection, db.folder() + QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase"))) {
                ++failures;
                ready.release();
                return;
            }
            SmsStore store(connection);
            ready.release();
            go.acquire();
            try {
                const LeaseRow row = store.TakeLease(me, kLeaseSec);
                if (row.Live && row.Holder == me)
                    ++holders;
            } catch (const std::exception&) {
                ++failures;
            }
        };
        const QString me1 = QStringLiteral("racer-1 round %1").arg(round);
        const QString me2 = QStringLiteral("racer-2 round %1").arg(round);
        std::thread t1(gateway, me1), t2(gateway, me2);
        ready.acquire(2);
        go.release(2);
        t1.join();
        t2.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(holders.load(), 1);
    }
}

}  // namespace

// A lease table this login cannot create (or fill) but can read counts: another gateway made
// it. One it can neither make nor read leaves the gateway the only one, and the statement for
// the administrator is logged once.
TEST_F(SmsStoreTest, LeaseTableThatCannotBeCreatedCountsOnlyWhenItCanBeRead)
{
    struct Case {
        const char* name;
        QStringList refusal;  // what makes cmCreateLease fail on this database
        bool ready;
    } cases[] = {
        {"made by another gateway, closed to this one's writes",
            {"DROP TABLE IF EXISTS Tessaly_Lease",
                "CREATE TABLE Tessaly_Lease (Id INTEGER NOT NULL PRIMARY KEY CHECK (Id = 1), Holder TEXT, Since TEXT, "
                "Expiry TEXT, Epoch INTEGER NOT NULL DEFAULT 0)",
                "INSERT INTO Tessaly_Lease (Id, Epoch) VALUES (1, 0)",
                "CREATE TRIGGER no_right BEFORE INSERT ON Tessaly_Lease BEGIN SELECT RAISE(ABORT, 'permission denied'); "
                "END"},
            true},
        {"neither made nor readable",
            {"DROP TABLE Tessaly_Lease", "CREATE VIEW Tessaly_Lease AS SELECT 1 AS Other"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.refusal)
            db.exec(sql);
        LogCapture log;
        SmsStore store(dm);
        EXPECT_EQ(store.LeaseTableReady(), c.ready);
        EXPECT_EQ(store.LeaseTableReady(), c.ready) << "asked again on the same opening";
        const QStringList refusals = log.LinesWith(QStringLiteral("the lease table Tessaly_Lease could not be created"));
        if (c.ready) {
            EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
        } else {
            ASSERT_EQ(refusals.size(), 1);
            EXPECT_TRUE(refusals[0].contains(QStringLiteral("this gateway runs as the only one"))) << refusals[0].toStdString();
            EXPECT_TRUE(refusals[0].contains(QStringLiteral("An administrator can create it with: CREATE TABLE")))
                << refusals[0].toStdString();
        }
    }
}
