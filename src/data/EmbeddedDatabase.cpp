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
    {
        QSqlDatabase db;
        try {
            QDir().mkpath(QFileInfo(path).absolutePath());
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
    if (!ok) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    }
    return ok;
}
