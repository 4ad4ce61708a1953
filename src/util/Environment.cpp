#include "util/Environment.h"
#include "util/Errors.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {
bool existsOrCreated(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QFileInfo fi(folder);
    if (fi.isDir())
        return true;
    return QDir().mkpath(folder);
}

#ifdef Q_OS_WIN
// The drive of a path: on Windows its letter and colon; on Linux the root folder has no name.
QString driveOf(const QString& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.left(2);
    return QString();
}
#endif
}

QString GetWindowsFolder()
{
#ifdef Q_OS_WIN
    const QString dir = qEnvironmentVariable("SystemRoot");
#else
    // The system's own folder of variable data plays the part of the Windows folder here.
    const QString dir = QStringLiteral("/var");
#endif
    if (dir.isEmpty())
        throw SettingsError(
            QStringLiteral("cannot determine the system folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return dir;
}

QString GetTempFolder()
{
#ifdef Q_OS_WIN
    QString first = QDir::tempPath();
#else
    // Not QDir::tempPath(): it answers "/" for a TMPDIR that does not exist yet.
    QString first = qEnvironmentVariable("TMPDIR");
    if (first.isEmpty())
        first = QStringLiteral("/tmp");
    first = QDir::cleanPath(first);
#endif
    if (!first.endsWith('/'))
        first += '/';
    if (existsOrCreated(first))
        return first;
    // Callers append file names directly, so every fallback ends with a separator too.
    const QString windows = GetWindowsFolder();
#ifdef Q_OS_WIN
    const QString candidates[] = {
        windows + QStringLiteral("/Temp/"),
        driveOf(windows) + QStringLiteral("/Temp/"),
        driveOf(windows) + QStringLiteral("Tmp/"),
    };
#else
    // The system folders for temporary files, then a folder in the current one.
    const QString candidates[] = {
        windows + QStringLiteral("/tmp/"),
        QStringLiteral("/tmp/"),
        QDir::currentPath() + QStringLiteral("/Tmp/"),
    };
#endif
    for (const QString& c : candidates)
        if (existsOrCreated(c))
            return c;
    throw SettingsError(QStringLiteral("no usable temporary folder (tried %1): %2")
                            .arg(first, QString::fromLocal8Bit(std::strerror(errno))));
}

QString FileNameOfPath(const QString& path)
{
    const int i = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return i < 0 ? path : path.mid(i + 1);
}
