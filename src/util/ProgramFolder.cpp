/*
 * Gives the executable's folder, or the folder set by SetProgramFolder, always ending in '/'; an
 * empty override means the executable's folder.
 */
#include "util/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
}

QString ProgramFolder()
{
    QString f = overrideFolder();
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    if (!f.endsWith('/'))
        f += '/';
    return f;
}

void SetProgramFolder(const QString& folder)
{
    overrideFolder() = folder;
}
