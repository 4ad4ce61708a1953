#include "data/EmbeddedDatabase.h"
#include "data/DriverConnection.h"
#include "data/EmbeddedClock.h"
#include "data/SqlText.h"
#include "util/Errors.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Makes the new, empty database file; SQLite keeps its mode and gives the same to the journal
// and WAL files it makes beside it. In a packaged install the file is the group's to read and
// write whatever the umask of who made it (an administrator's sudo, or the service's 0007): the
// service and the operators of group tessaly share it, the folder keeps others out. A build
// makes it as any new file, by the umask.
void createEmptyFile(const QString& path)
{
    const mode_t mode = Paths::IsPackaged() ? 0660 : 0666;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw DatabaseError(QStringLiteral("cannot create file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const bool modeSet = !Paths::IsPackaged() || ::fchmod(fd, mode) == 0;
    const int error = errno;
    ::close(fd);
    if (!modeSet)
        throw DatabaseError(QStringLiteral("cannot set mode %1 on %2: %3")
                                .arg(QString::number(mode, 8), path, QString::fromLocal8Bit(std::strerror(error))));
}
}

void RunSqlScript(QSqlDatabase& db, const QString& scriptFile)
{
    QFile f(scriptFile);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("cannot read SQL script %1: %2").arg(scriptFile, f.errorString()));
    const QString text = QString::fromUtf8(f.readAll());
    EmbeddedClock::BatchScope sameNow;
    for (const QString& statement : SplitSqlStatements(text)) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw DatabaseError(QStringLiteral("SQL script %1 failed: %2\nin: %3")
                                    .arg(scriptFile, q.lastError().databaseText(), statement.left(200)));
    }
}

bool CreateEmbeddedDatabase(const QString& file, bool withDemo, QString* error)
{
    static std::atomic<int> counter {0};
    const QString path = QDir::cleanPath(QDir::isRelativePath(file) ? Paths::StateFolder() + file : file);
    const QString scripts = ProgramFolder() + QStringLiteral("db/");
    const QString connectionName = QStringLiteral("create-embedded-%1").arg(++counter);
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("cannot create embedded database %1: the file exists already").arg(path);
        return false;
    }
    bool ok = false;
    bool created = false;  // only a file this call made is removed on failure
    {
        QSqlDatabase db;
        try {
            QDir().mkpath(QFileInfo(path).absolutePath());
            createEmptyFile(path);
            created = true;
            OpenEmbeddedFile(db, connectionName, path, true);
            RunSqlScript(db, scripts + QStringLiteral("schema.sql"));
            if (withDemo)
                RunSqlScript(db, scripts + QStringLiteral("demo.sql"));
            ok = true;
        } catch (const TessalyError& e) {
            if (error)
                *error = QStringLiteral("cannot create embedded database %1: %2").arg(path, e.text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!ok && created) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    }
    return ok;
}
