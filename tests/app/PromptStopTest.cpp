// A prompt stop of the real programs: SIGTERM and Ctrl-C (SIGINT) end the window program and
// the service program within seconds also while a provider call never gets an answer, and the
// window program also while its send confirmation is open. The stop ends as the exit menu does:
// exit code 0, `SMS_Status` 0, and (the window) the settings saved.
#include "common/ReadOnlyDb.h"
#include "data/EmbeddedDatabase.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A provider on 127.0.0.1 that accepts every connection and never answers.
class SilentProvider {
public:
    // Port 0 lets the system pick a free port, and Host reads it back through serverPort, so no
    // two cases depend on a fixed port.
    SilentProvider() { EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)); }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Waits up to `ms` for a connection; the connection stays open, unanswered.
    bool WaitForCall(int ms)
    {
        // Blocks for up to ms for a connection, then drains every pending one into m_calls without
        // reading or writing it. The result is true once any call has arrived, including calls
        // from earlier waits.
        if (m_server.waitForNewConnection(ms))
            while (QTcpSocket* s = m_server.nextPendingConnection())
                m_calls.emplace_back(s);
        return !m_calls.empty();
    }

private:
    QTcpServer m_server;
    // Declared after m_server, so the held sockets are destroyed before the server. Holding them
    // keeps each provider call open and unanswered for the whole test.
    std::vector<std::unique_ptr<QTcpSocket>> m_calls;
};

// The state the program must reach before the signal is sent: a provider call that is hanging, or
// the send confirmation that is open.
enum class Moment { ProviderCallWithoutAnswer, SendConfirmationOpen };

struct StopCase {
    const char* name;
    const char* program;
    int signal;
    Moment moment;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both programs get both signals during a hanging call. The open send confirmation is tried only
// for the window with SIGTERM.
const StopCase kCases[] = {
    {"WindowSigtermInACallThatNeverAnswers", "Tessaly", SIGTERM, Moment::ProviderCallWithoutAnswer},
    {"WindowCtrlCInACallThatNeverAnswers", "Tessaly", SIGINT, Moment::ProviderCallWithoutAnswer},
    {"ServiceSigtermInACallThatNeverAnswers", "tessaly-service", SIGTERM, Moment::ProviderCallWithoutAnswer},
    {"ServiceCtrlCInACallThatNeverAnswers", "tessaly-service", SIGINT, Moment::ProviderCallWithoutAnswer},
    {"WindowSigtermWhileTheSendConfirmationIsOpen", "Tessaly", SIGTERM, Moment::SendConfirmationOpen},
};

class PromptStop : public ::testing::TestWithParam<StopCase> { };

TEST_P(PromptStop, EndsWithinFiveSecondsTheWayTheExitMenuDoes)
{
    const StopCase& c = GetParam();
    const QString program = QLatin1String(c.program);
    // Picks the final check: the saved settings for the window, or the "[service] stopped" line on
    // standard error for the service.
    const bool window = program == QLatin1String("Tessaly");
    SilentProvider provider;

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The program runs from its own temporary folder, so its database, ini, config and runtime
    // files stay inside that folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/") + program, folder + program));
    QFile::setPermissions(folder + program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const char* sub : {"db", "tmp", "run", "config"})
        QDir().mkpath(folder + QLatin1String(sub));
    // The runtime folder gets owner-only read, write and execute, the mode expected of a folder
    // named by XDG_RUNTIME_DIR.
    QFile::setPermissions(
        folder + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : {"schema.sql", "demo.sql"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name),
            folder + QStringLiteral("db/") + QLatin1String(name)));
    // The program folder points at the copy only while the database is created, and is set back
    // right after.
    SetProgramFolder(folder);
    QString error;
    ASSERT_TRUE(CreateEmbeddedDatabase(QStringLiteral("db/school.sqlite"), true, &error)) << error.toStdString();
    SetProgramFolder(QString());
    // "0061": the window's exit writes the interval back as "61".
    QFile ini(folder + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n[Quorvane]\r\nAutoStart=0\r\n"
              "ReadSec=0061\r\n[Provider]\r\nHost=" +
        provider.Host().toUtf8() + "\r\n");
    ini.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("tmp"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("run"));
    env.insert(QStringLiteral("TESSALY_SILENT"), QStringLiteral("1"));
    env.remove(QStringLiteral("TESSALY_NO_ECHO"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(folder + program, {});
    ASSERT_TRUE(p.waitForStarted(5000));

    const QString dbFile = folder + QStringLiteral("db/school.sqlite");
    const QString statusSql = QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'");
    QByteArray output;
    bool reached = false;
    QElapsedTimer waited;
    waited.start();
    // Waits up to 60 s for the moment and stops early if the program exits. In the dialog case,
    // standard error is gathered in 100 ms slices and the marker is searched in everything
    // gathered so far, so a line split across reads is still found.
    while (!reached && waited.elapsed() < 60000 && p.state() == QProcess::Running) {
        if (c.moment == Moment::ProviderCallWithoutAnswer) {
            reached = provider.WaitForCall(200);
        } else {
            p.waitForReadyRead(100);
            output += p.readAllStandardError();
            reached = output.contains("[dialog] send confirmation");
        }
    }
    // On failure, the last 3000 bytes of standard error show where the program got to.
    ASSERT_TRUE(reached) << (output + p.readAllStandardError()).right(3000).toStdString();
    // While the program runs, SMS_Status reads "1", so the later "0" proves the stop reset it.
    EXPECT_EQ(ReadOnlyScalar(dbFile, statusSql), QStringLiteral("1"));

    ::kill(pid_t(p.processId()), c.signal);
    // The requirement: the stop takes effect within 5 seconds (the call alone would wait 1000 s).
    const bool ended = p.waitForFinished(5000);
    // ended keeps the result of the first wait, so this kill only removes a stray process and
    // cannot turn a failure into a pass.
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    // Reads what the program wrote up to its end, for the service's "[service] stopped" check.
    output += p.readAllStandardError();
    ASSERT_TRUE(ended) << "still running 5 s after the signal\n" << output.right(3000).toStdString();
    // QProcess reports CrashExit for a process killed by a signal. NormalExit with code 0
    // therefore means the program caught the signal and returned on its own.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(ReadOnlyScalar(dbFile, statusSql), QStringLiteral("0"));
    if (window) {
        QFile saved(folder + QStringLiteral("InitPrg.ini"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The ini was written with "ReadSec=0061", so "61" is only there if the window wrote its
        // settings back on the way out.
        EXPECT_TRUE(saved.readAll().contains("ReadSec=61")) << "the settings were not saved";
    } else {
        EXPECT_TRUE(output.contains("[service] stopped")) << output.right(3000).toStdString();
    }
}

// Each instance is named after its case name, which holds only letters, so gtest accepts it as a
// test name.
INSTANTIATE_TEST_SUITE_P(
    Programs, PromptStop, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
