/*
 * Builds the JSON form of a StatusView. Maps in the snapshot become objects keyed by text and
 * lists become arrays of objects. One root object gathers these together with the view's own
 * figures and is serialized indented. The root literal always holds every key; absent optionals
 * and invalid times are written as null instead of being dropped.
 */
#include "status/StatusJson.h"
#include "util/Log.h"
#include "util/PhoneMask.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QJsonValue timeValue(const QDateTime& at)
{
    // An invalid time gives null. A valid one is re-expressed at its own UTC offset, so its ISO
    // 8601 text carries that offset.
    return at.isValid() ? QJsonValue(at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate)) : QJsonValue();
}

QJsonArray buckets(const QList<ChartBucket>& list)
{
    QJsonArray out;
    for (const ChartBucket& b : list)
        out.append(QJsonObject {{"start", timeValue(b.start)}, {"accepted", b.accepted}, {"refused", b.refused},
            {"failed", b.failed}, {"delivered", b.delivered}, {"delivery_failed", b.deliveryFailed},
            {"pending", b.pending}, {"queued", b.queued}});
    return out;
}
}

QByteArray StatusJson(const StatusView& v)
{
    const FiguresSnapshot& g = v.gateway;
    QJsonObject queue;
    // JSON keys are text, so each numeric send state code becomes its decimal string: code 0
    // becomes "0".
    for (auto it = v.queueByCode.cbegin(); it != v.queueByCode.cend(); ++it)
        queue.insert(QString::number(it.key()), it.value());
    QJsonObject sent;
    for (auto it = g.sent.cbegin(); it != g.sent.cend(); ++it)
        sent.insert(QString::fromLatin1(SentResultName(it.key())), it.value());
    QJsonObject deliveries;
    for (auto it = g.deliveries.cbegin(); it != g.deliveries.cend(); ++it)
        deliveries.insert(QString::number(it.key()), it.value());
    QJsonArray calls;
    for (auto op = g.providerCalls.cbegin(); op != g.providerCalls.cend(); ++op) {
        QJsonObject outcomes;
        for (auto o = op->calls.cbegin(); o != op->calls.cend(); ++o)
            outcomes.insert(QString::fromLatin1(CallOutcomeName(o.key())), o.value());
        // Each operation keeps its per-outcome counts under outcomes, beside the total count and
        // the summed seconds. The histogram buckets the metrics publish are not included here.
        calls.append(QJsonObject {{"operation", op.key()}, {"outcomes", outcomes}, {"count", op->count},
            {"seconds", op->sumSeconds}});
    }
    QJsonArray events;
    for (const GatewayEvent& e : g.events)
        events.append(QJsonObject {
            {"at", timeValue(e.at)}, {"kind", QString::fromLatin1(EventKindName(e.kind))}, {"text", e.text}});
    QJsonArray credit;
    for (const CreditPoint& c : v.store.credit)
        credit.append(QJsonObject {{"at", timeValue(c.at)}, {"credit", c.credit}});
    // provider_connected treats an absent server status as false, while server_status stays null.
    // uptime_seconds is the milliseconds from start to now divided by 1000, so 90500 ms gives
    // 90.5. last_error becomes an object only when lastErrorAt is valid.
    const QJsonObject root {
        {"version", v.version},
        {"now", timeValue(v.now)},
        {"started", timeValue(g.started)},
        {"uptime_seconds", double(g.started.msecsTo(v.now)) / 1000.0},
        {"connection",
            QJsonObject {{"provider_connected", g.serverStatus.value_or(0) != 0},
                {"server_status", g.serverStatus ? QJsonValue(*g.serverStatus) : QJsonValue()},
                {"database_up", v.store.databaseUp},
                {"database_error", MaskPhones(Log::Masked(v.store.databaseError))}}},
        {"queue", queue},
        {"queued_now", QueuedNow(v)},
        {"sent", sent},
        {"deliveries", deliveries},
        {"received", g.received},
        {"receipts_printed", g.receiptsPrinted},
        {"receipt_failures", g.receiptFailures},
        {"provider_calls", calls},
        {"credit", g.credit ? QJsonValue(*g.credit) : QJsonValue()},
        {"credit_at", timeValue(g.creditAt)},
        {"last_accepted_send", timeValue(g.lastAcceptedSend)},
        {"last_error",
            g.lastErrorAt.isValid() ? QJsonValue(QJsonObject {{"text", g.lastError}, {"at", timeValue(g.lastErrorAt)}})
                                    : QJsonValue()},
        {"events", events},
        {"hours", buckets(v.hours)},
        {"days", buckets(v.days)},
        {"credit_history", credit},
        {"process",
            QJsonObject {{"resident_memory_bytes", double(v.process.residentBytes)},
                {"cpu_seconds", v.process.cpuSeconds}, {"start_time_seconds", v.process.startTimeSeconds}}},
    };
    // toJson returns the document UTF-8 encoded.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
