/*
 * Sets up the gateway test's fixture. The embedded database and the provider simulator are built
 * first, so the settings file can then point at the simulator's host. A trigger then logs status
 * values. Config reads one Str_Config value, and StatusHistory returns the logged values, oldest
 * first.
 */
#include "SchoolAndProvider.h"
#include "util/IniFile.h"
#include <QSqlQuery>

SchoolAndProvider::SchoolAndProvider(const QJsonObject& scenario, bool withDemo, const QDateTime& now)
    : db(now, withDemo), sim(scenario)
{
    IniFile(db.folder() + QStringLiteral("InitPrg.ini"))
        .WriteString(QStringLiteral("Provider"), QStringLiteral("Host"), sim.Host());
    db.exec(QStringLiteral("CREATE TABLE test_status_log (n INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));
    // Only updates fire the trigger, so the row's first inserted value is not logged. The
    // autoincrement n keeps the order that StatusHistory reads.
    db.exec(QStringLiteral("CREATE TRIGGER test_status_upd AFTER UPDATE ON Str_Config WHEN NEW.xValue = 'SMS_Status' "
                           "BEGIN INSERT INTO test_status_log (v) VALUES (NEW.xDescription); END"));
}

QString SchoolAndProvider::Config(const QString& key)
{
    return db.scalar(QStringLiteral("SELECT xDescription FROM Str_Config WHERE xValue = ?"), {key}).toString();
}

QStringList SchoolAndProvider::StatusHistory()
{
    QStringList values;
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT v FROM test_status_log ORDER BY n"));
    while (q.next())
        values << q.value(0).toString();
    return values;
}
