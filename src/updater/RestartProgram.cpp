#include "updater/RestartProgram.h"

#include "util/Log.h"

#include <QCoreApplication>
#include <QProcess>

bool StartProgramAfterExit(const QString& program)
{
    // The process ID and the program are arguments of the script, never part of its text.
    const QString script = QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$2\"");
    const bool started = QProcess::startDetached(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), script, QStringLiteral("tessaly-restart"),
            QString::number(QCoreApplication::applicationPid()), program});
    if (started)
        Log::Info(QStringLiteral("update: %1 starts once this process has ended").arg(program));
    else
        Log::Error(QStringLiteral("update: the restart of %1 could not be arranged").arg(program));
    return started;
}
