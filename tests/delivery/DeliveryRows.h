#pragma once
// Arranging and reading Sms_Sms rows for the delivery tests.
#include "common/EngineGateway.h"
#include "common/SchoolAndProvider.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <utility>
#include <vector>

inline void AddLine(SchoolAndProvider& g, const QString& number, const QVariant& blackList = QVariant(),
    const QString& user = QStringLiteral("school"))
{
    g.db.exec(QStringLiteral("INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password, SMSNumber_BlackList) "
                             "VALUES (?, ?, 'secret', ?)"),
        {number, user, blackList});
}

// A message the provider accepted with message ID `ref`, in state `feedBack`, sent at `sent`.
inline int AddAccepted(SchoolAndProvider& g, int ref, const QDateTime& sent, int feedBack = 2)
{
    return g.db.insertSms({{"Phone", "0912000" + QString::number(ref)}, {"Msg", "accepted"}, {"SMSNumber", "3000"},
        {"Send_FeedBack", feedBack}, {"Send_RefCode", ref}, {"TryNo", 1}, {"TryMax", 3}, {"SendDate", DbText(sent)},
        {"Comment", ""}});
}

// A message whose send call got no answer, asking for delivery follow-up, queued for the time
// of the call.
inline int AddTimedOut(SchoolAndProvider& g, const QDateTime& sent, const QVariantMap& changes = {})
{
    QVariantMap row {{"Phone", "09121234567"}, {"Msg", "timed out"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 10},
        {"TryNo", 1}, {"TryMax", 3}, {"IsNeedDelivery", 1}, {"SendDate", DbText(sent)}, {"AutoSendDate", DbText(sent)},
        {"Comment", "Time Out Server"}};
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        row[it.key()] = it.value();
    return g.db.insertSms(row);
}

inline QVariant Col(SchoolAndProvider& g, int smsId, const QString& column)
{
    return g.db.scalar(QStringLiteral("SELECT %1 FROM Sms_Sms WHERE Sms_Id = ?").arg(column), {smsId});
}

// Every column of the row as one text, to show that a row stayed as it was.
inline QString RowText(SchoolAndProvider& g, int smsId)
{
    QSqlQuery q(g.db.db());
    q.prepare(QStringLiteral("SELECT * FROM Sms_Sms WHERE Sms_Id = ?"));
    q.addBindValue(smsId);
    q.exec();
    if (!q.next())
        return QStringLiteral("<no row>");
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i)
        values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    return values.join(u'|');
}

// A delivery scenario in which each listed message ID answers one fixed state text.
inline QJsonObject DeliveryStates(const std::vector<std::pair<QString, QString>>& states)
{
    QJsonObject ids;
    for (const auto& [id, state] : states)
        ids[id] = QJsonArray {QJsonObject {{"after_s", 0}, {"state", state}}};
    return QJsonObject {{"delivery", QJsonObject {{"ids", ids}}}};
}

// The message IDs of the n-th GetMessagesStatus request.
inline QStringList PolledIds(SchoolAndProvider& g, int n)
{
    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetMessagesStatus"));
    if (n >= calls.size())
        return {QStringLiteral("<no call>")};
    QStringList ids;
    for (const QJsonValue& v : calls[n].value("params").toObject().value("SmsID").toArray())
        ids << v.toString();
    if (ids.isEmpty() && calls[n].value("params").toObject().value("SmsID").isString())
        ids << calls[n].value("params").toObject().value("SmsID").toString();
    return ids;
}
