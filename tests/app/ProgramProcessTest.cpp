// The real program as a process: a start without settings, and a clean stop on SIGTERM.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Reads the SMS_Status row's xDescription straight from the database file: "1" once the program is
// working, "0" after a clean stop, as the tests below expect.
QString statusIn(const QString& dbFile)
{
    return ReadOnlyScalar(dbFile, QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'"));
}
}

TEST(ProgramProcess, StartWithoutSettingsEndsQuicklyWithoutAWindow)
{
    // Without PrepareRunnable the copy has no settings file. A process still running after 15 s is
    // killed so the test cannot hang, and then the ASSERT fails.
    ProgramCopy copy;
    QProcess p;
    copy.start(p);
    ASSERT_TRUE(p.waitForStarted(5000));
    const bool ended = p.waitForFinished(15000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program kept running without its settings file";
    EXPECT_NE(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_FALSE(err.contains(QStringLiteral("[window]"))) << err.toStdString();
    // IpSt.txt in the copy's temporary folder must hold one CRLF-ended line with three dots, even
    // though the start-up fails.
    QFile station(copy.tmp() + QStringLiteral("/IpSt.txt"));
    ASSERT_TRUE(station.open(QIODevice::ReadOnly)) << "the station address file is written before the failure";
    const QByteArray line = station.readAll();
    EXPECT_TRUE(line.endsWith("\r\n"));
    EXPECT_EQ(line.count('.'), 3) << line.constData();
}

// Waits until the gateway in `p` has published the working state.
// Waits until the program has published its working state and shown its window; `seen` gets
// what it wrote to standard error meanwhile.
void waitUntilWorking(const QString& dbFile, QProcess& p, QString* seen = nullptr)
{
    QString err;
    QElapsedTimer t;
    t.start();
    // Polls the database status and standard error every 100 ms, for at most 20 s, and stops early
    // if the process ends. A failed ASSERT below ends only this helper, not the calling test.
    while ((statusIn(dbFile) != QLatin1String("1") || !err.contains(QStringLiteral("main window shown"))) &&
        t.elapsed() < 20000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    if (seen)
        *seen = err;
    ASSERT_EQ(statusIn(dbFile), QStringLiteral("1")) << err.toStdString();
    ASSERT_TRUE(err.contains(QStringLiteral("main window shown"))) << err.toStdString();
}

TEST(ProgramProcess, SigtermStopsLikeTheConfirmedExit)
{
    ProviderSim sim;
    ProgramCopy copy;
    copy.PrepareRunnable(sim);

    QProcess p;
    copy.start(p);
    ASSERT_TRUE(p.waitForStarted(5000));
    const QString dbFile = copy.folder() + QStringLiteral("db/school.sqlite");
    QString err;
    waitUntilWorking(dbFile, p, &err);

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(statusIn(dbFile), QStringLiteral("0"));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("[window]")));
    EXPECT_FALSE(err.contains(QStringLiteral("do-not-print-me")));
    QFile saved(copy.folder() + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("AutoStart=0"));
}

TEST(ProgramProcess, ASecondCopyEndsWithoutAWindowAndTheFirstComesForward)
{
    ProviderSim sim;
    ProgramCopy copy;
    copy.PrepareRunnable(sim);
    QProcess first;
    copy.start(first);
    ASSERT_TRUE(first.waitForStarted(5000));
    const QString dbFile = copy.folder() + QStringLiteral("db/school.sqlite");
    waitUntilWorking(dbFile, first);

    // The second copy runs from the same folder while the first is working. It must end by itself
    // with code 0 and never show its window.
    QProcess second;
    copy.start(second);
    ASSERT_TRUE(second.waitForStarted(5000));
    const bool ended = second.waitForFinished(15000);
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended) << "the second copy kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("main window shown")));

    QElapsedTimer t;
    t.start();
    QString err;
    // The first copy must log that it was asked to come forward and must keep running, with the
    // published status still "1".
    while (!err.contains(QStringLiteral("come forward")) && t.elapsed() < 15000) {
        first.waitForReadyRead(100);
        err += QString::fromUtf8(first.readAllStandardError());
    }
    EXPECT_TRUE(err.contains(QStringLiteral("another copy asked this one to come forward"))) << err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(statusIn(dbFile), QStringLiteral("1")) << "the refused copy did not touch the published state";
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
}

// A start-up step that fails after the connection check (here the autostart write that the
// stored "AutoStart=0" makes) ends the start-up: exit code 1, one line on standard error that
// names what failed, the same in the log, and no window.
TEST(ProgramProcess, AFailedAutostartWriteEndsTheStartUp)
{
    ProviderSim sim;
    ProgramCopy copy;
    copy.PrepareRunnable(sim);
    // The autostart entry of the switch cannot be written: a folder stands where its file goes.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayLiteral("QalixSMS Server"), QCryptographicHash::Sha256).toHex().left(8);
    const QString entry = copy.folder() + QStringLiteral("config/autostart/tessaly-run-QalixSMS_Server-") +
        QString::fromLatin1(hash) + QStringLiteral(".desktop");
    // A directory at the entry's own path makes writing it as a file fail.
    ASSERT_TRUE(QDir().mkpath(entry));

    QProcess p;
    copy.start(p);
    ASSERT_TRUE(p.waitForStarted(5000));
    const bool ended = p.waitForFinished(30000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the start-up went on";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A failed start-up is an ordinary exit with code 1, not a crash.
    EXPECT_EQ(p.exitCode(), 1);
    const QStringList failures =
        QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n')).filter(QStringLiteral("start-up failed"));
    // Exactly one failure line, starting with the program's name and naming the entry path. The
    // log holds the same text and no sign that the window was shown.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("Tessaly: start-up failed: cannot write autostart entry")))
        << failures.first().toStdString();
    EXPECT_TRUE(failures.first().contains(entry));
    QFile log(copy.folder() + QStringLiteral("Logs/tessaly.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("start-up failed: cannot write autostart entry")));
    EXPECT_FALSE(logged.contains(QStringLiteral("main window shown")));
}
