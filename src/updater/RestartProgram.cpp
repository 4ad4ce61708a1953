/*
 * Hands the restart to a detached /bin/sh. The shell polls the given process with kill -0 every
 * 0.2 seconds until the process is gone, then execs the program in its own place.
 * StartProgramAfterExit only passes this process's own ID.
 */
#include "updater/RestartProgram.h"

#include "util/Log.h"

#include <QCoreApplication>
#include <QProcess>

bool StartProgramAfterExit(const QString& program)
{
    return StartProgramAfterProcessEnds(QCoreApplication::applicationPid(), program);
}

bool StartProgramAfterProcessEnds(qint64 pid, const QString& program)
{
    // The process ID and the program are arguments of the script, never part of its text.
    const QString script = QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$2\"");
    // "tessaly-restart" fills $0, so the process ID lands in $1 and the program in $2.
    const bool started = QProcess::startDetached(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), script, QStringLiteral("tessaly-restart"), QString::number(pid), program});
    if (started)
        Log::Info(QStringLiteral("update: %1 starts once process %2 has ended").arg(program).arg(pid));
    else
        Log::Error(
            QStringLiteral("update: the start of %1 after process %2 could not be arranged").arg(program).arg(pid));
    return started;
}
