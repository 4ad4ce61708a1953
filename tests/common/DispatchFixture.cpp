#include "DispatchFixture.h"
#include <QJsonArray>
#include <QSqlQuery>

namespace Dispatch {

void AddLine(SchoolAndProvider& g)
{
    g.db.exec(QStringLiteral(
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
}

int AddDue(SchoolAndProvider& g, const QString& phone, const QVariant& group, const QVariantMap& columns)
{
    QVariantMap row {{"Phone", phone}, {"Msg", QStringLiteral("msg ") + phone}, {"SMSNumber", "3000"},
        {"Send_FeedBack", 0}, {"TryNo", 0}, {"TryMax", 3}, {"AutoSendDate", NowText(g)}, {"SMSGroup_Ref", group}};
    // Overrides replace defaults key by key, so {"TryNo", 2} changes only TryNo and keeps every
    // other default.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        row[it.key()] = it.value();
    return g.db.insertSms(row);
}

SmsRow ReadRow(SchoolAndProvider& g, int smsId)
{
    QSqlQuery q(g.db.db());
    q.prepare(
        QStringLiteral("SELECT Send_FeedBack, Send_RefCode, TryNo, Comment, SendDate FROM Sms_Sms WHERE Sms_Id = ?"));
    q.addBindValue(smsId);
    SmsRow r;
    // An unknown Sms_Id or a failed query returns the default row: feedBack -1 and null variants.
    if (!q.exec() || !q.next())
        return r;
    // A NULL feedback maps to -1, the same value as a missing row.
    r.feedBack = q.value(0).isNull() ? -1 : q.value(0).toInt();
    // The reference code is read as a 64-bit integer, so it matches SentCall's qint64 IDs.
    r.refCode = q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toLongLong());
    r.tryNo = q.value(2);
    r.comment = q.value(3).toString();
    r.commentIsNull = q.value(3).isNull();
    r.sendDate = q.value(4).isNull() ? QVariant() : q.value(4);
    return r;
}

namespace {
// An array parameter as logged: an array of item texts, or a text for an empty array.
QStringList items(const QJsonValue& v)
{
    QStringList out;
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            out << e.toString();
    } else if (!v.toString().isEmpty()) {
        out << v.toString();
    }
    return out;
}
}

QList<SentCall> SentCalls(const SchoolAndProvider& g)
{
    QList<SentCall> calls;
    for (const QJsonObject& r : g.sim.Requests(QStringLiteral("SendMessage"))) {
        const QJsonObject p = r.value(QStringLiteral("params")).toObject();
        SentCall c;
        c.username = p.value(QStringLiteral("Username")).toString();
        c.number = p.value(QStringLiteral("Number")).toString();
        c.message = p.value(QStringLiteral("Message")).toString();
        c.type = p.value(QStringLiteral("Type")).toString();
        c.mobiles = items(p.value(QStringLiteral("Mobile")));
        // toLongLong gives 0 for text that is not a number.
        for (const QString& id : items(p.value(QStringLiteral("CheckingMessageID"))))
            c.checking << id.toLongLong();
        calls << c;
    }
    return calls;
}

QJsonObject Answers(const QVariantMap& answers)
{
    return QJsonObject {{"send", QJsonObject {{"numbers", QJsonObject::fromVariantMap(answers)}}}};
}

QJsonObject FailingSend(const QString& kind)
{
    return QJsonObject {{"operations", QJsonObject {{"SendMessage", QJsonObject {{"fail", kind}}}}}};
}

void Ready(EngineGateway& g)
{
    g.Connect();
    g.StopTimers();
    g.engine->SoundSendOk = QStringLiteral("pMedia/SendSMSOK.wav");
    g.engine->SoundSendFail = QStringLiteral("pMedia/SendSMSFail.wav");
    // Sounds are cleared after Connect, so only the sounds of the pass under test are counted.
    g.op.sounds.clear();
}

QString NowText(SchoolAndProvider& g)
{
    return DbText(g.db.now());
}
}
