// tessaly-service as a process in a packaged install: the paths file beside the programs sends
// the settings, the database, the log, the runtime files and the receipt template to their own
// folders, and nothing is written into the program folder, the settings file or the temporary
// folder; a settings file in the home of its account counts for nothing. The demo's receipt
// prints into a PDF folder given without a full path, which lies in the state folder.
#include "PdfTools.h"
#include "common/PackagedFolder.h"
#include "common/ProviderSim.h"
#include "common/ReadOnlyDb.h"
#include "data/EmbeddedDatabase.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under `folder` (relative names) with its content.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readAll(path);
    }
    return files;
}

bool waitFor(QProcess& p, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000 && p.state() == QProcess::Running)
        QThread::msleep(100);
    return done();
}

}  // namespace

TEST(PackagedService, EveryFileWhereThePathsFileSays)
{
    ProviderSim sim;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QString program = root + QStringLiteral("/opt/tessaly/");
    const QString state = root + QStringLiteral("/var/lib/tessaly/");
    const QString logs = root + QStringLiteral("/var/log/tessaly/");
    const QString runtime = root + QStringLiteral("/run/tessaly/");
    const QString settings = root + QStringLiteral("/etc/tessaly/InitPrg.ini");
    for (const QString& folder : {program + QStringLiteral("db"), state, logs, root + QStringLiteral("/run"),
             root + QStringLiteral("/home"), root + QStringLiteral("/etc/tessaly/pRep")})
        ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"tessaly-service", "tessaly-receipt"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/") + QLatin1String(name), program + QLatin1String(name)));
        QFile::setPermissions(program + QLatin1String(name), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    for (const char* name : {"schema.sql", "demo.sql"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name),
            program + QStringLiteral("db/") + QLatin1String(name)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/pRep/BoofeFish.fr3"),
        root + QStringLiteral("/etc/tessaly/pRep/BoofeFish.fr3")));
    const QByteArray pathsFile = QStringLiteral("[Paths]\nSettingsFile=%1\nStateFolder=%2\nLogFolder=%3\n"
                                                "RuntimeFolder=%4\nTemplateFolder=%5\n")
                                     .arg(settings, state, logs, runtime, root + QStringLiteral("/etc/tessaly/pRep"))
                                     .toUtf8();
    {
        // The database the way an administrator makes it: its name taken in the state folder.
        PackagedFolder packaged(program, pathsFile);
        QString error;
        ASSERT_TRUE(CreateEmbeddedDatabase(QStringLiteral("school.sqlite"), true, &error)) << error.toStdString();
    }
    write(program + QStringLiteral("tessaly-paths.ini"), pathsFile);
    const QByteArray settingsText = "[DataBase]\r\nType=SQLITE\r\nDataBaseName=school.sqlite\r\n[Quorvane]\r\n"
                                    "AutoStart=0\r\nReadSec=60\r\n[Provider]\r\nHost=" +
        sim.Host().toUtf8() + "\r\n";
    write(settings, settingsText);
    // What another user left at the old temporary name: nothing this user can write or replace.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/tmp/IpSt.txt")));
    // A settings file in the home of the service's account counts for nothing.
    const QString homeSettings = root + QStringLiteral("/home/.config/tessaly/InitPrg.ini");
    const QByteArray homeText = "[DataBase]\r\nDataBaseName=elsewhere.sqlite\r\n[Provider]\r\nHost=http://127.0.0.1:9\r\n";
    write(homeSettings, homeText);
    const auto programBefore = snapshot(program);
    const QString dbFile = state + QStringLiteral("school.sqlite");
    ASSERT_EQ(ReadOnlyScalar(dbFile, QStringLiteral("SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 0")),
        QStringLiteral("1"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TESSALY_PRINT_PDF_DIR"), QStringLiteral("receipts"));
    env.insert(QStringLiteral("TESSALY_SILENT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(root);
    p.start(program + QStringLiteral("tessaly-service"), {});
    ASSERT_TRUE(p.waitForStarted(5000));
    const QString log = logs + QStringLiteral("tessaly.log");
    EXPECT_TRUE(waitFor(p, [&] {
        return ReadOnlyScalar(dbFile, QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'")) ==
            QLatin1String("1") &&
            !Pdfs(state + QStringLiteral("receipts")).isEmpty();
    })) << readAll(log).right(3000).constData()
        << p.readAllStandardError().right(3000).constData();

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().right(3000).toStdString();

    EXPECT_TRUE(readAll(log).contains("tessaly-service starts")) << log.toStdString();
    const QByteArray station = readAll(runtime + QStringLiteral("IpSt.txt"));
    EXPECT_TRUE(station.endsWith("\r\n")) << station.constData();
    EXPECT_FALSE(QDir(runtime).entryList({QStringLiteral("tessaly-single-*.lock")}, QDir::Files).isEmpty());
    EXPECT_EQ(Pdfs(state + QStringLiteral("receipts")).size(), 1);
    EXPECT_EQ(snapshot(program), programBefore) << "nothing is written into the program folder";
    EXPECT_EQ(readAll(settings), settingsText) << "the service saves no settings";
    EXPECT_EQ(readAll(homeSettings), homeText) << "nor into a file in its home";
    EXPECT_FALSE(QFileInfo::exists(state + QStringLiteral("elsewhere.sqlite")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/home/.local"))) << "its log is the log folder's";
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/tmp/IpSt.txt")).isDir());
}
