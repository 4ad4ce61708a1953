// tessaly-service as a process prints the demo database's pending receipt through the receipt
// printing program beside it: into a PDF folder, or as a job of a printer of the test's own
// printing system. Without the program, or without a printing system, the main tick logs the
// failed print and the receipt stays pending; the service goes on and stops cleanly. A program
// that hangs holds up no message and ends with the service.
#include "CupsTestServer.h"
#include "PdfTools.h"
#include "StandInReceiptProgram.h"
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include "data/EmbeddedDatabase.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Where a case sends the receipt: PdfFolder sets TESSALY_PRINT_PDF_DIR, Printer starts a CUPS test
// server with one queue named Receipts, and NoPrintingSystem points CUPS_SERVER at a local port
// where no server listens.
enum class Output { PdfFolder, Printer, NoPrintingSystem };

struct ServiceCase {
    const char* name;
    // Whether ServiceFolder copies tessaly-receipt beside the service; without it the start of the
    // receipt program fails and that failure is what the case expects in the log.
    bool withReceiptProgram;
    Output output;
    const char* loggedError;  // part of the logged failure ({folder}: the program folder); nullptr: printed
};
void PrintTo(const ServiceCase& c, std::ostream* os)
{
    *os << c.name;
}

// A program folder with tessaly-service (and the receipt program when asked), the shipped
// receipt template, the embedded demo database and settings for the simulator.
class ServiceFolder {
public:
    // Failed steps only mark the test failed with EXPECT, and building the folder goes on, so
    // later checks report what is missing.
    ServiceFolder(const ProviderSim& sim, bool withReceiptProgram)
    {
        QStringList programs {QStringLiteral("tessaly-service")};
        if (withReceiptProgram)
            programs << QStringLiteral("tessaly-receipt");
        for (const QString& program : programs) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/") + program, folder() + program));
            // Read and execute for the owner is enough for Start to run the copied programs from
            // this folder.
            QFile::setPermissions(folder() + program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        for (const char* sub : {"db", "tmp", "run", "config", "pRep"})
            QDir().mkpath(folder() + QLatin1String(sub));
        // The folder becomes XDG_RUNTIME_DIR in Start, and Qt expects a runtime folder to be
        // private to its owner.
        QFile::setPermissions(
            folder() + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/pRep/BoofeFish.fr3"),
            folder() + QStringLiteral("pRep/BoofeFish.fr3")));
        for (const char* name : {"schema.sql", "demo.sql"})
            EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name),
                folder() + QStringLiteral("db/") + QLatin1String(name)));
        // The program folder is set only around the database creation, which is given a path
        // relative to it, and cleared right after so nothing else in the test process resolves
        // paths against this temporary folder.
        SetProgramFolder(folder());
        QString error;
        EXPECT_TRUE(CreateEmbeddedDatabase(QStringLiteral("db/school.sqlite"), true, &error)) << error.toStdString();
        SetProgramFolder(QString());
        QFile ini(folder() + QStringLiteral("InitPrg.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        // The settings point the service at the new SQLite database and at the simulator's host.
        ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n[Quorvane]\r\nAutoStart=0\r\n"
                  "ReadSec=60\r\n[Provider]\r\nHost=" +
            sim.Host().toUtf8() + "\r\n");
    }

    // The trailing slash lets callers append names directly, as in folder() + "db/school.sqlite".
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    // Reads the database file that the running service writes; the tests poll it to see receipts
    // and messages change state.
    QString Read(const QString& sql) const { return ReadOnlyScalar(folder() + QStringLiteral("db/school.sqlite"), sql); }
    QString Log() const
    {
        QFile f(folder() + QStringLiteral("Logs/tessaly.log"));
        // The log may not exist yet while the service starts; the empty string then just keeps the
        // waits polling.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Starts the service with `env` on top of a scratch environment.
    void Start(QProcess& p, const QProcessEnvironment& extra) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A PDF folder left in the test's own environment would otherwise override the case's
        // choice; only `extra` may set it.
        env.remove(QStringLiteral("TESSALY_PRINT_PDF_DIR"));
        // Temporary, config and runtime folders all point into the program folder, so the service
        // writes nothing outside it.
        env.insert(QStringLiteral("TMPDIR"), folder() + QStringLiteral("tmp"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder() + QStringLiteral("config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder() + QStringLiteral("run"));
        env.insert(QStringLiteral("TESSALY_SILENT"), QStringLiteral("1"));
        // Inserted last, so the case's values replace any of the defaults above.
        env.insert(extra);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder());
        p.start(folder() + QStringLiteral("tessaly-service"), {});
    }

private:
    QTemporaryDir m_dir;
};

// Waits up to two minutes for `done` while the process runs.
bool WaitFor(QProcess& p, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    // The loop also ends when the process stops, so a crashed service fails at once instead of
    // after two minutes; done() is asked once more after the loop, so a condition met during the
    // last sleep still counts.
    while (!done() && t.elapsed() < 120000 && p.state() == QProcess::Running)
        QThread::msleep(100);
    return done();
}

class ServiceReceipt : public ::testing::TestWithParam<ServiceCase> { };

TEST_P(ServiceReceipt, PendingReceiptOfTheDemo)
{
    const ServiceCase& c = GetParam();
    // Declared at the top so the CUPS server, when made, outlives the service, which is stopped
    // only at the end of the test.
    std::unique_ptr<CupsTestServer> cups;
    QProcessEnvironment env;
    if (c.output == Output::PdfFolder) {
        env.insert(QStringLiteral("TESSALY_PRINT_PDF_DIR"), QStringLiteral("receipts"));  // under the program folder
    } else if (c.output == Output::Printer) {
        cups = std::make_unique<CupsTestServer>(QStringList {QStringLiteral("Receipts")});
        // A machine that cannot run the test server skips the printer case instead of failing it.
        if (!cups->Running())
            GTEST_SKIP() << cups->Error().toStdString();
        env.insert(QStringLiteral("CUPS_SERVER"), cups->Address());
    } else {
        env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:%1").arg(UnusedLocalPort()));
    }
    ProviderSim sim;
    ServiceFolder f(sim, c.withReceiptProgram);
    const QString pending = QStringLiteral("SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 0");
    const QString printed = QStringLiteral("SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 1");
    ASSERT_EQ(f.Read(pending), QStringLiteral("1"));
    // Read without a WHERE clause: the demo's receipt is the table's only row.
    const QString fish = f.Read(QStringLiteral("SELECT fish_id FROM Ans_BoofeFishes"));

    QProcess p;
    f.Start(p, env);
    ASSERT_TRUE(p.waitForStarted(5000));
    if (c.loggedError) {
        const QString expected = QStringLiteral("main tick: receipt printing failed: ") +
            QString::fromUtf8(c.loggedError).replace(QStringLiteral("{folder}"), f.folder());
        EXPECT_TRUE(WaitFor(p, [&] { return f.Log().contains(expected); })) << f.Log().right(3000).toStdString();
        // The failure is logged by the main tick and the receipt stays pending rather than being
        // counted.
        EXPECT_EQ(f.Read(pending), QStringLiteral("1"));
        EXPECT_EQ(f.Read(printed), QStringLiteral("0"));
    } else {
        EXPECT_TRUE(WaitFor(p, [&] { return f.Read(printed) == QLatin1String("1"); })) << f.Log().right(3000).toStdString();
        QString text;
        if (c.output == Output::PdfFolder) {
            const QStringList pdfs = Pdfs(f.folder() + QStringLiteral("receipts"));
            ASSERT_EQ(pdfs.size(), 1);
            // The name is the six-digit output number, 000001 for the first PDF, then the shipped
            // template's title BoofeFish-<fish_id>.
            EXPECT_TRUE(pdfs[0].endsWith(QStringLiteral("/000001-BoofeFish-%1.pdf").arg(fish))) << pdfs[0].toStdString();
            text = PdfText(pdfs[0]);
        } else {
            const QList<int> jobs = cups->Jobs();
            ASSERT_EQ(jobs.size(), 1);
            // The printer job carries the same title as its job name.
            EXPECT_EQ(cups->JobAttribute(jobs[0], "job-name"), QStringLiteral("BoofeFish-%1").arg(fish));
            QTemporaryDir scratch;
            QFile doc(scratch.path() + QStringLiteral("/job.pdf"));
            ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
            // PdfText reads from a path, so the job's document is first written to a scratch file.
            doc.write(cups->JobDocument(jobs[0]));
            doc.close();
            text = PdfText(doc.fileName());
        }
        for (const QString& part : {QStringLiteral("Ali"), QStringLiteral("Ahmadi"), fish})
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in\n" << text.toStdString();
    }

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().right(3000).toStdString();
}

// A receipt printing program that hangs: the service sends the demo's messages meanwhile, and
// SIGTERM ends the service and the program it started within 5 s.
TEST(ServiceReceiptProgramHangs, MessagesGoOutAndTheStopEndsTheProgram)
{
    ProviderSim sim;
    ServiceFolder f(sim, false);
    const StandInReceiptProgram program("exec sleep 600", f.folder());
    const QString due = QStringLiteral("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0");
    ASSERT_EQ(f.Read(due), QStringLiteral("3"));

    QProcess p;
    f.Start(p, QProcessEnvironment());
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(WaitFor(p, [&] { return !program.Runs().isEmpty(); })) << f.Log().right(3000).toStdString();
    EXPECT_TRUE(WaitFor(p, [&] { return f.Read(due) == QLatin1String("0"); })) << f.Log().right(3000).toStdString();
    ASSERT_EQ(program.Runs().size(), 1) << "one run at a time";
    const qint64 pid = program.Runs().first().pid;
    EXPECT_TRUE(ProcessExists(pid)) << "still printing while the messages went out";

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(5000)) << "the stop takes longer than 5 s";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().right(3000).toStdString();
    EXPECT_FALSE(ProcessExists(pid)) << "the receipt printing program outlived the service";
    // The hung program never answered, so its receipt stays pending after the stop.
    EXPECT_EQ(f.Read(QStringLiteral("SELECT xPrint FROM Ans_BoofeFishes")), QStringLiteral("0"));
}

// Each case's name becomes the test's name suffix, which is why the names contain no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceReceipt,
    ::testing::Values(ServiceCase {"PrintedIntoThePdfFolder", true, Output::PdfFolder, nullptr},
        ServiceCase {"PrintedOnThePrinter", true, Output::Printer, nullptr},
        ServiceCase {"NoReceiptProgram", false, Output::PdfFolder, "the receipt printing program {folder}tessaly-receipt could not be started for receipt "},
        ServiceCase {"NoPrintingSystem", true, Output::NoPrintingSystem,
            "no default printer for receipts: no printing system (CUPS) answers at 127.0.0.1:"}),
    [](const auto& info) { return std::string(info.param.name); });
}
