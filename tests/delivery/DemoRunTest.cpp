// The programs as the run scripts start them: the demo database and the demo provider scenario.
// The demo's messages are delivered, a demo inbox message reaches the demo procedure's table,
// the credit is recorded, and the published status follows the run and the stop signal. The
// window program and the service program do the same.
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include "data/EmbeddedDatabase.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Returns the query's first value as text, which is why counts are compared below with strings
// such as "3" and "0"; the test calls it while the started program is still writing the same file.
QString Read(const QString& dbFile, const QString& sql)
{
    return ReadOnlyScalar(dbFile, sql);
}

// Loads the same scenario file the demo provider runs from the source tree. If the file cannot be
// opened, the EXPECT_TRUE records a failure, but the run goes on with the empty object that
// parsing no data gives.
QJsonObject DemoScenario()
{
    QFile f(QStringLiteral(TESSALY_SOURCE_DIR "/tools/provider-sim/demo-scenario.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}
}

// Pairs a program file name in the build's binary folder with the signal that must stop that
// program cleanly.
struct DemoProgram {
    const char* program;
    int stopSignal;
};
// Lets gtest name a failing parameter by its program instead of dumping the struct's bytes.
void PrintTo(const DemoProgram& d, std::ostream* os)
{
    *os << d.program;
}

class DemoRun : public ::testing::TestWithParam<DemoProgram> { };

TEST_P(DemoRun, MessagesDeliveredInboxStoredCreditRecordedStatusFollowsTheRun)
{
    const QString program = QLatin1String(GetParam().program);
    const QJsonObject scenario = DemoScenario();
    ProviderSim sim(scenario);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Runs a copy of the binary from a fresh temporary folder, so its database, ini file and
    // subfolders belong to this run alone.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/") + program, folder + program));
    QFile::setPermissions(folder + program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const char* sub : {"db", "tmp", "run", "config", "receipts"})
        QDir().mkpath(folder + QLatin1String(sub));
    // Gives the runtime folder owner-only rwx, the 0700 mode the XDG base directory rules expect
    // of XDG_RUNTIME_DIR (Qt warns about any other mode).
    QFile::setPermissions(
        folder + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : {"schema.sql", "demo.sql"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name),
            folder + QStringLiteral("db/") + QLatin1String(name)));
    // Points the program folder at the test folder only while the database is created, so the
    // relative path db/school.sqlite lands there; it is reset so that later code does not inherit
    // it.
    SetProgramFolder(folder);
    QString error;
    ASSERT_TRUE(CreateEmbeddedDatabase(QStringLiteral("db/school.sqlite"), true, &error)) << error.toStdString();
    SetProgramFolder(QString());
    // Written with CRLF line ends, and with the provider host pointing at the in-process simulator
    // instead of a real provider.
    QFile ini(folder + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The inbox every 2 s instead of the sample's 60, so the test does not wait a minute.
    ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=2\r\n"
              "[Provider]\r\nHost=" +
        sim.Host().toUtf8() + "\r\n");
    ini.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the window program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("tmp"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("run"));
    env.insert(QStringLiteral("TESSALY_SILENT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TESSALY_PRINT_PDF_DIR"), folder + QStringLiteral("receipts"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(folder + program, {});
    ASSERT_TRUE(p.waitForStarted(5000));

    const QString dbFile = folder + QStringLiteral("db/school.sqlite");
    const QString credit = scenario.value("credit").toObject().value("default").toString();
    // Done once all three demo messages are in Send_FeedBack 3, the inbox has at least one row,
    // and SMS_Charj holds the scenario's default credit.
    auto done = [&] {
        return Read(dbFile, "SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 3") == QLatin1String("3") &&
            Read(dbFile, "SELECT COUNT(*) FROM Sms_Received") != QLatin1String("0") &&
            Read(dbFile, "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Charj'") == credit;
    };
    QElapsedTimer t;
    t.start();
    // Polls every 250 ms for up to two minutes, and stops early if the program exits, since then
    // nothing more will be written.
    while (!done() && t.elapsed() < 120000 && p.state() == QProcess::Running)
        QThread::msleep(250);
    // Keeps only the last 3000 characters of stderr, so a failure message shows the end of the
    // program's output.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(done()) << "codes: " << Read(dbFile, "SELECT group_concat(Send_FeedBack) FROM Sms_Sms").toStdString()
                        << "\n"
                        << err.right(3000).toStdString();
    EXPECT_EQ(Read(dbFile, "SELECT Web_ID FROM Sms_Received ORDER BY Received_Id"), QStringLiteral("101"));
    EXPECT_EQ(Read(dbFile, "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'"), QStringLiteral("1"));

    ::kill(pid_t(p.processId()), GetParam().stopSignal);
    ASSERT_TRUE(p.waitForFinished(20000));
    // NormalExit with code 0 shows the signal was handled and the program ended by itself rather
    // than being killed by it.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // The published status goes from 1 while running to 0 once the program has stopped.
    EXPECT_EQ(Read(dbFile, "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'"), QStringLiteral("0"));
}

// Names the two runs after their stop path, WindowCtrlC (SIGINT) and ServiceSigterm (SIGTERM).
INSTANTIATE_TEST_SUITE_P(Programs, DemoRun,
    ::testing::Values(DemoProgram {"Tessaly", SIGINT}, DemoProgram {"tessaly-service", SIGTERM}),
    [](const auto& info) { return std::string(info.param.stopSignal == SIGINT ? "WindowCtrlC" : "ServiceSigterm"); });
