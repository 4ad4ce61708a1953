#pragma once
// One value read from a database file that another process is using, on a read-only connection
// of its own; empty when the file cannot be read or the query gives no row.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

inline QString ReadOnlyScalar(const QString& dbFile, const QString& sql)
{
    const QString name = QStringLiteral("read-only-scalar");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}
