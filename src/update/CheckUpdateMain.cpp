#include "update/CheckUpdateMain.h"

#include "update/ProgramVersion.h"
#include "updater/CheckUpdateCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

bool WantsCheckUpdate(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kCheckUpdateOption) == 0)
            return true;
    return false;
}

int RunCheckUpdate(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QTextStream out(stdout);
    return RunCheckUpdateCommand(UpdaterConfigFromSettings(ProgramVersion()), out);
}
