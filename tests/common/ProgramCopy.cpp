/*
 * Gives one built program a private folder with its database and settings, and runs and ends it as
 * a child process. The constructor copies the binary and makes tmp and run. PrepareRunnable builds
 * the embedded database and then calls WriteSettings. start launches the copy with an environment
 * pointing into the folder, and stop ends it.
 */
#include "ProgramCopy.h"
#include <csignal>
#include "ProviderSim.h"
#include "data/EmbeddedDatabase.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

ProgramCopy::ProgramCopy(const QString& programName) : program(programName)
{
    EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/") + program, folder() + program));
    QFile::setPermissions(folder() + program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir().mkpath(tmp());
    QDir().mkpath(folder() + QStringLiteral("run"));
    // The run folder becomes owner-only (0700), which XDG_RUNTIME_DIR requires.
    QFile::setPermissions(
        folder() + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void ProgramCopy::PrepareRunnable(const ProviderSim& sim, const QByteArray& dataBaseLines)
{
    QDir().mkpath(folder() + QStringLiteral("db"));
    for (const char* name : {"schema.sql", "demo.sql"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name),
            folder() + QStringLiteral("db/") + QLatin1String(name)));
    // The program folder is cleared before the assert, so a failed creation does not leave it
    // pointing at this copy.
    SetProgramFolder(folder());
    QString error;
    const bool created = CreateEmbeddedDatabase(QStringLiteral("db/school.sqlite"), true, &error);
    SetProgramFolder(QString());
    ASSERT_TRUE(created) << error.toStdString();
    WriteSettings(sim, QStringLiteral("db/school.sqlite"), dataBaseLines);
}

void ProgramCopy::WriteSettings(
    const ProviderSim& sim, const QString& dataBaseName, const QByteArray& dataBaseLines, const QByteArray& moreSections)
{
    QFile ini(folder() + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Lines end in CRLF. dataBaseLines follow DataBaseName directly, so they carry their own line
    // ends. AutoStart=0 and ReadSec=60 are fixed for every copy.
    ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=" + dataBaseName.toUtf8() + "\r\n" + dataBaseLines +
        "[Quorvane]\r\nAutoStart=0\r\nReadSec=60\r\n[Provider]\r\nHost=" + sim.Host().toUtf8() + "\r\n" +
        moreSections);
}

void ProgramCopy::start(QProcess& p, const QStringList& arguments) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), tmp());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder() + QStringLiteral("config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder() + QStringLiteral("run"));
    env.insert(QStringLiteral("TESSALY_SILENT"), QStringLiteral("1"));
    // The test process may have set this itself, as Gateway does; the child starts without it.
    env.remove(QStringLiteral("TESSALY_NO_ECHO"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder());
    p.start(folder() + program, arguments);
}

bool ProgramCopy::stop(QProcess& p)
{
    if (p.state() != QProcess::Running)
        return true;
    ::kill(pid_t(p.processId()), SIGTERM);
    if (p.waitForFinished(20000))
        return true;
    p.kill();
    p.waitForFinished(5000);
    return false;
}
