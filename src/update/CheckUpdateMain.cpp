/*
 * Starts a console Qt application and runs the windowless update command with this version's
 * settings, writing to standard output.
 */
#include "update/CheckUpdateMain.h"

#include "update/ProgramVersion.h"
#include "updater/CheckUpdateCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int RunCheckUpdate(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QTextStream out(stdout);
    return RunCheckUpdateCommand(UpdaterConfigFromSettings(ProgramVersion()), out);
}
