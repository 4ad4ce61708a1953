// A start-up that fails on a desktop: the window program shows the reason in a message box,
// which OK closes or which closes itself after 30 seconds, then ends with exit code 1; the
// reason is on standard error as on a display-less run.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include "common/XDesktop.h"
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// The window program on `desktop` with a database it cannot open; waits for its first visible
// window (the box) and returns its id, empty when none came.
QString startFailing(const XDesktop& desktop, ProgramCopy& copy, QProcess& gateway)
{
    ProviderSim sim;
    copy.PrepareRunnable(sim);
    QFile ini(copy.folder() + QStringLiteral("InitPrg.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/no-such-folder/school.sqlite\r\n"
              "[Quorvane]\r\nAutoStart=0\r\nReadSec=60\r\n[Provider]\r\nHost=" + sim.Host().toUtf8() + "\r\n");
    ini.close();
    copy.start(gateway);
    QProcessEnvironment env = gateway.processEnvironment();
    gateway.close();
    env.insert(QStringLiteral("DISPLAY"), desktop.Display());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    gateway.setProcessEnvironment(env);
    gateway.start(copy.folder() + copy.program, {});
    EXPECT_TRUE(gateway.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && gateway.state() == QProcess::Running) {
        const QStringList windows = desktop.WindowsOf(gateway.processId());
        if (!windows.isEmpty())
            return windows.first();
        QThread::msleep(200);
    }
    return QString();
}

QString failureLine(QProcess& gateway)
{
    return QString::fromUtf8(gateway.readAllStandardError()).split(QLatin1Char('\n')).filter(QStringLiteral("start-up failed")).value(0);
}
}

TEST(StartFailureBox, NamesTheReasonAndOkEndsTheProgramWithExitCodeOne)
{
    XDesktop desktop(true);
    ASSERT_TRUE(desktop.Ready());
    ProgramCopy copy;
    QProcess gateway;
    const QString box = startFailing(desktop, copy, gateway);
    ASSERT_FALSE(box.isEmpty()) << "no message box appeared; the program " << (gateway.state() == QProcess::Running ? "runs" : "ended");
    QThread::msleep(1000);
    EXPECT_EQ(gateway.state(), QProcess::Running) << "the program waits for the box";
    desktop.Run(XDesktop::Tool("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    desktop.Run(XDesktop::Tool("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
    ASSERT_TRUE(gateway.waitForFinished(10000)) << "OK did not end the program";
    EXPECT_EQ(gateway.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gateway.exitCode(), 1);
    const QString line = failureLine(gateway);
    EXPECT_TRUE(line.contains(QStringLiteral("the database did not open"))) << line.toStdString();
}

TEST(StartFailureBox, ClosesItselfAfterThirtySeconds)
{
    XDesktop desktop(false);
    ASSERT_TRUE(desktop.Ready());
    ProgramCopy copy;
    QProcess gateway;
    const QString box = startFailing(desktop, copy, gateway);
    ASSERT_FALSE(box.isEmpty());
    QThread::msleep(10000);
    EXPECT_EQ(gateway.state(), QProcess::Running) << "the box stays up until its time is over";
    ASSERT_TRUE(gateway.waitForFinished(40000)) << "the box did not close itself";
    EXPECT_EQ(gateway.exitCode(), 1);
}
