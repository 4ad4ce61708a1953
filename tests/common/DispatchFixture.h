#pragma once
// Helpers for dispatch tests: a line and due messages in the embedded database, the rows as
// the pass left them, the SendMessage calls the simulator received, and simulator answers.
#include "common/EngineGateway.h"
#include "common/SchoolAndProvider.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Dispatch {

// The school's line: number "3000", user "school", password "secret".
void AddLine(SchoolAndProvider& g);

// A due message to `phone` (TryNo 0, TryMax 3, due now, line "3000", text "msg <phone>");
// `columns` overrides or adds columns. Returns its Sms_Id.
int AddDue(
    SchoolAndProvider& g, const QString& phone, const QVariant& group = QVariant(), const QVariantMap& columns = {});

// The row of a message as the pass left it.
struct SmsRow {
    int feedBack = -1;
    QVariant refCode;  // null for NULL
    QVariant tryNo;
    QString comment;
    bool commentIsNull = false;  // as the database holds it
    QVariant sendDate;  // null for NULL
};
SmsRow ReadRow(SchoolAndProvider& g, int smsId);

// One SendMessage call as the simulator logged it.
struct SentCall {
    QString username, number, message, type;
    QStringList mobiles;
    QList<qint64> checking;
};
QList<SentCall> SentCalls(const SchoolAndProvider& g);

// A scenario whose SendMessage answers `answers` (phone -> result text, "accept" for a fresh ID).
QJsonObject Answers(const QVariantMap& answers);
// A scenario whose SendMessage fails (kind: drop, http500, fault, malformed).
QJsonObject FailingSend(const QString& kind);

// Connects the engine's database, stops its timers and names the two send sounds
// "pMedia/SendSMSOK.wav" and "pMedia/SendSMSFail.wav".
void Ready(EngineGateway& g);

// The server's "now" as the database stores it.
QString NowText(SchoolAndProvider& g);
}
