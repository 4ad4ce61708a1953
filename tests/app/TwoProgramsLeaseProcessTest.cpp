// The window program and tessaly-service as processes on one embedded database: the one started
// first holds the database's lease and sends the due messages, the other says that it waits and
// names the holder; when the holder stops cleanly, the other takes over at once.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include <QElapsedTimer>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {
// What a gateway that waits for the lease shows ("another server is sending: " and the holder).
const char* const kAnotherSends = "سرور ديگري در حال ارسال است: ";

struct TwoPrograms {
    const char* name;
    const char* first;  // started first: it sends
    const char* second;  // started once the first holds the lease: it waits
};
void PrintTo(const TwoPrograms& c, std::ostream* os)
{
    *os << c.name;
}

// Collects the program's standard error until `done` holds or 30 s have passed.
bool WaitFor(QProcess& p, QString& err, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    return done();
}

class TwoProgramsOnOneDatabase : public ::testing::TestWithParam<TwoPrograms> { };
}

TEST_P(TwoProgramsOnOneDatabase, OneSendsTheOtherWaits)
{
    const TwoPrograms& c = GetParam();
    ProviderSim sim;
    ProgramCopy first(QString::fromLatin1(c.first));
    ProgramCopy second(QString::fromLatin1(c.second));
    first.PrepareRunnable(sim);
    // The service writes the texts of every tick to standard error at the debug level.
    const QByteArray debug = "[Log]\r\nLevel=debug\r\n";
    first.WriteSettings(sim, QStringLiteral("db/school.sqlite"), {}, debug);
    second.WriteSettings(sim, first.dbFile(), {}, debug);
    const QString db = first.dbFile();
    const auto holder = [&] {
        return ReadOnlyScalar(db, QStringLiteral("SELECT Holder FROM Tessaly_Lease WHERE Id = 1 AND Expiry IS NOT NULL"));
    };
    const auto held = [&](const QProcess& p) {
        return holder().contains(QStringLiteral(" pid %1 ").arg(p.processId()));
    };
    const auto due = [&] {
        return ReadOnlyScalar(db, QStringLiteral("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0")).toInt();
    };
    ASSERT_GT(due(), 0) << "the demo database has due messages";

    QProcess a;
    QProcess b;
    QString errA;
    QString errB;
    first.start(a);
    ASSERT_TRUE(a.waitForStarted(5000));
    ASSERT_TRUE(WaitFor(a, errA, [&] { return held(a); })) << errA.toStdString();
    const QString holderText = holder();
    EXPECT_TRUE(holderText.contains(QLatin1String(c.first))) << holderText.toStdString();
    second.start(b);
    ASSERT_TRUE(b.waitForStarted(5000));
    const QString waits = QStringLiteral("[status] ") + QString::fromUtf8(kAnotherSends) + holderText;
    ASSERT_TRUE(WaitFor(b, errB, [&] { return errB.contains(waits); })) << errB.toStdString();
    // The holder sends the due messages; the other still waits.
    ASSERT_TRUE(WaitFor(a, errA, [&] { return due() == 0; })) << errA.toStdString();
    EXPECT_FALSE(sim.Requests(QStringLiteral("SendMessage")).isEmpty());
    EXPECT_TRUE(held(a));
    b.waitForReadyRead(2500);
    errB += QString::fromUtf8(b.readAllStandardError());
    EXPECT_FALSE(errB.contains(QStringLiteral("send confirmation"))) << errB.toStdString();

    // A clean stop frees the lease: the other takes it at its next tick.
    EXPECT_TRUE(ProgramCopy::stop(a));
    EXPECT_EQ(a.exitCode(), 0) << QString::fromUtf8(a.readAllStandardError()).toStdString();
    EXPECT_TRUE(WaitFor(b, errB, [&] { return held(b); })) << errB.toStdString();
    EXPECT_TRUE(ProgramCopy::stop(b));
    EXPECT_EQ(b.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(LeaseProcess, TwoProgramsOnOneDatabase,
    ::testing::Values(TwoPrograms {"WindowSendsServiceWaits", "Tessaly", "tessaly-service"},
        TwoPrograms {"ServiceSendsWindowWaits", "tessaly-service", "Tessaly"}),
    [](const ::testing::TestParamInfo<TwoPrograms>& info) { return std::string(info.param.name); });
