#pragma once
// Arranging lines and inbox scenarios, and reading what Sms_AnalyzSMS received, for the inbox tests.
#include "common/EngineGateway.h"
#include "common/SchoolAndProvider.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringList>

inline void AddLine(SchoolAndProvider& g, const QString& number, const QString& user = QStringLiteral("school"))
{
    g.db.exec(QStringLiteral("INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES (?, ?, 'secret')"),
        {number, user});
}

// One received message as the simulator's scenario holds it.
inline QJsonObject Received(int id, const QString& to, const QString& from = QStringLiteral("09121110000"))
{
    return QJsonObject {{"ID", id}, {"From", from}, {"To", to}, {"Date", "1403/02/26 10:15:00"},
        {"Body", QStringLiteral("msg %1").arg(id)}, {"IsUnicode", false}};
}

// Messages first..last (by ID) waiting for a line.
inline QJsonArray Waiting(const QString& line, int first, int last)
{
    QJsonArray a;
    for (int id = first; id <= last; ++id)
        a.append(Received(id, line));
    return a;
}

inline QJsonObject InboxScenario(const QJsonObject& perLine)
{
    return QJsonObject {{"inbox", perLine}};
}

// Web IDs handed to the demo Sms_AnalyzSMS, in the order of handing.
inline QList<int> HandedIds(SchoolAndProvider& g)
{
    QList<int> ids;
    QSqlQuery q(g.db.db());
    q.exec(QStringLiteral("SELECT Web_ID FROM Sms_Received ORDER BY Received_Id"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

inline QList<int> Range(int first, int last)
{
    QList<int> r;
    for (int i = first; i <= last; ++i)
        r << i;
    return r;
}

// The ID parameter of every List request, in order.
inline QStringList AskedFrom(SchoolAndProvider& g)
{
    QStringList ids;
    for (const QJsonObject& r : g.sim.Requests(QStringLiteral("List")))
        ids << r.value("params").toObject().value("To").toString() + QLatin1Char(':') +
                r.value("params").toObject().value("ID").toString();
    return ids;
}

inline int ConfigRows(SchoolAndProvider& g, const QString& key)
{
    return g.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Str_Config WHERE xValue = ?"), {key}).toInt();
}
