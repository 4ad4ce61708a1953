// The programs as processes with a log on a full disk (/dev/full in the file's place): they
// say so once on standard error, as for a log folder they cannot write, and work on.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

TEST(LogNoticeProcess, AFullDiskUnderLogsIsToldOnce)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this system";
    struct Case {
        const char* program;
        QString working;  // what the program writes once its start-up is done
    };
    const Case cases[] = {
        {"tessaly-service", QStringLiteral("[service] running")},
        {"Tessaly", QStringLiteral("main window shown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ProviderSim sim;
        ProgramCopy copy(QLatin1String(c.program));
        copy.PrepareRunnable(sim);
        ASSERT_TRUE(QDir().mkpath(copy.folder() + QStringLiteral("Logs")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), copy.folder() + QStringLiteral("Logs/tessaly.log")));
        QProcess p;
        copy.start(p);
        ASSERT_TRUE(p.waitForStarted(5000));
        QString err;
        QElapsedTimer t;
        t.start();
        // The start-up and a few ticks after it: many lines that cannot be written.
        while ((!err.contains(c.working) || t.elapsed() < 3000) && t.elapsed() < 60000 &&
            p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        ProgramCopy::stop(p);
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.working)) << err.right(3000).toStdString();
        const QStringList notices = err.split(QLatin1Char('\n')).filter(QStringLiteral("cannot be written"));
        ASSERT_EQ(notices.size(), 1) << err.right(3000).toStdString();
        EXPECT_TRUE(notices.first().contains(copy.folder() + QStringLiteral("Logs/tessaly.log")))
            << notices.first().toStdString();
    }
}
