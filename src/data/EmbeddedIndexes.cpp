/*
 * Brings the message-table indexes of an older embedded database up to the current set. A small
 * runner turns any failed statement into a DatabaseError. A check reads sqlite_master to decide
 * whether there is work to do. The upgrade then creates the new index and drops the old ones
 * inside one immediate transaction, which is rolled back and rethrown on any failure.
 */
#include "data/EmbeddedIndexes.h"
#include "util/Errors.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {
void run(QSqlQuery& q, const QString& statement)
{
    if (!q.exec(statement))
        throw DatabaseError(
            QStringLiteral("upgrading the indexes: %1 failed: %2").arg(statement, q.lastError().databaseText()));
}

bool exists(QSqlQuery& q, const QString& type, const QString& name)
{
    // The names are pasted into the statement text, so only fixed names without quotes belong
    // here, as every caller in this file passes.
    run(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = '%1' AND name = '%2'").arg(type, name));
    const bool found = q.next();
    // Finishing frees the read before the same query object runs the next statement.
    q.finish();
    return found;
}
}

bool UpgradeEmbeddedIndexes(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!exists(q, QStringLiteral("table"), QStringLiteral("Sms_Sms")) ||
        exists(q, QStringLiteral("index"), QStringLiteral("Sms_Sms_State")))
        return false;
    // A second gateway opening the file at the same time waits here, then finds the work done.
    run(q, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // IF NOT EXISTS keeps this harmless when another connection created the index between the
        // check above and the lock.
        run(q, QStringLiteral("CREATE INDEX IF NOT EXISTS Sms_Sms_State ON Sms_Sms (Send_FeedBack, SendDate, Send_RefCode)"));
        run(q, QStringLiteral("DROP INDEX IF EXISTS Sms_Sms_SendHour"));
        run(q, QStringLiteral("DROP INDEX IF EXISTS Sms_Sms_FeedBack"));
        run(q, QStringLiteral("COMMIT"));
    } catch (...) {
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    return true;
}
