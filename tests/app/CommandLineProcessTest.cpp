// The six programs' command lines, run as processes in program folders of their own: --help and
// --version answer with exit code 0 and do nothing else (no file written in the program folder,
// the working folder, the settings, temporary or runtime folders; no socket bound, listened on
// or connected to the network), an unknown option prints the usage on standard error with
// exit code 2.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include "update/ProgramVersion.h"
#include "util/CommandLine.h"
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
// Every file and folder under `folder`, with its size and time of change.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(fi.filePath())
                       .arg(fi.isDir() ? -1 : fi.size())
                       .arg(fi.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

struct TracedRun {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList network;  // bind, listen and network connect calls the process made
};

// Runs the program copy with `arguments` under strace, which records the calls that would
// listen or reach the network.
TracedRun runTraced(const ProgramCopy& copy, const QStringList& arguments)
{
    TracedRun run;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    EXPECT_FALSE(strace.isEmpty()) << "strace is installed by scripts/setup";
    const QString trace = copy.folder() + QStringLiteral("../") + copy.dir.path().section('/', -1) + QStringLiteral(".trace");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), copy.tmp());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), copy.folder() + QStringLiteral("config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), copy.folder() + QStringLiteral("run"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(copy.folder());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(strace, QStringList {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                        QStringLiteral("trace=bind,listen,connect"), QStringLiteral("-o"), trace,
                        copy.folder() + copy.program} +
            arguments);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        ADD_FAILURE() << copy.program.toStdString() << " did not end";
    }
    run.exitCode = p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    QFile f(trace);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            const bool inet = line.contains("AF_INET");
            if (line.contains(" listen(") || (inet && (line.contains(" bind(") || line.contains(" connect("))))
                run.network << QString::fromUtf8(line);
        }
    }
    QFile::remove(trace);
    return run;
}
}

TEST(CommandLine, EveryProgramAnswersHelpVersionAndUnknownOptionsAndDoesNothingElse)
{
    const QStringList programs = {QStringLiteral("Tessaly"), QStringLiteral("tessaly-service"),
        QStringLiteral("tessaly-dbinit"), QStringLiteral("tessaly-receipt"), QStringLiteral("tessaly-provider-sim"),
        QStringLiteral("tessaly-update-sign")};
    struct Case {
        QStringList arguments;
        int exitCode;
        bool onStdout;  // the text goes to standard output (else standard error)
        const char* pattern;  // what the text holds, %1 the program
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, true, "^usage: %1 "},
        {{QStringLiteral("-h")}, 0, true, "^usage: %1 "},
        {{QStringLiteral("--version")}, 0, true, "^%1 (\\d+\\.\\d+\\.\\d+)\\n$"},
        {{QStringLiteral("--no-such-option")}, 2, false, "^%1: Unknown option 'no-such-option'\\.\\nusage: %1 "},
        // --help wins over everything else on the line.
        {{QStringLiteral("--help"), QStringLiteral("--no-such-option")}, 2, false, "^%1: Unknown option"},
        {{QStringLiteral("--version"), QStringLiteral("extra")}, 0, true, "^%1 \\d"},
    };
    ProviderSim sim;
    for (const QString& program : programs) {
        ProgramCopy copy(program);
        // The gateways find settings, a database and a provider they could use.
        if (program == QLatin1String("Tessaly") || program == QLatin1String("tessaly-service")) {
            copy.PrepareRunnable(sim);
            QFile ini(copy.folder() + QStringLiteral("InitPrg.ini"));
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write("[Quorvane]\r\nAutoStart=1\r\n");
        }
        sim.ClearLog();
        for (const Case& c : cases) {
            SCOPED_TRACE(program.toStdString() + " " + c.arguments.join(' ').toStdString());
            const QStringList before = snapshot(copy.dir.path());
            const TracedRun run = runTraced(copy, c.arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
            const QString text = c.onStdout ? run.out : run.err;
            const QRegularExpression pattern(QString::fromLatin1(c.pattern).arg(QRegularExpression::escape(program)));
            EXPECT_TRUE(pattern.match(text).hasMatch()) << text.toStdString();
            EXPECT_TRUE((c.onStdout ? run.err : run.out).isEmpty()) << (c.onStdout ? run.err : run.out).toStdString();
            const QRegularExpressionMatch version =
                QRegularExpression(QStringLiteral("^\\S+ (\\d+\\.\\d+\\.\\d+)\\n$")).match(run.out);
            if (c.arguments.first() == QLatin1String("--version")) {
                EXPECT_EQ(version.captured(1), BuildVersion());
                EXPECT_EQ(version.captured(1), ProgramVersion()) << "the change history's newest version";
            }
            EXPECT_EQ(snapshot(copy.dir.path()), before) << "nothing written in the program folder or its "
                                                            "settings, temporary and runtime folders";
            EXPECT_TRUE(run.network.isEmpty()) << run.network.join('\n').toStdString();
        }
        EXPECT_TRUE(sim.Requests().isEmpty()) << "the provider was called";
    }
}
