#pragma once
// Everything one answer of the status server shows, put together from the gateway's own
// figures, the database's grouped counts and the process figures: the queue per send state
// code and the chart buckets (last 24 hours per hour, last 30 days per day).
#include "data/StatusStore.h"
#include "status/ProcessFigures.h"
#include "util/GatewayFigures.h"
#include <QMap>

inline constexpr int kStatusDays = 30;
inline constexpr int kStatusHours = 24;

// How a sent row counts on the charts: what became of the send, and of its delivery.
enum class SendOutcomeClass { None, Accepted, Refused, Failed };
enum class DeliveryClass { None, Delivered, Failed, Pending };
struct RowClass {
    SendOutcomeClass send = SendOutcomeClass::None;
    DeliveryClass delivery = DeliveryClass::None;
};
// By send state code, and (for code 6) whether the row holds a provider message ID: without one
// the provider never received the message.
RowClass ClassifySentRow(int code, bool hasRef);

struct ChartBucket {
    QDateTime start;
    qint64 accepted = 0;
    qint64 refused = 0;
    qint64 failed = 0;
    qint64 delivered = 0;
    qint64 deliveryFailed = 0;
    qint64 pending = 0;
    qint64 queued = 0;  // code 0, by its send time
};

struct StatusView {
    QString version;
    QDateTime now;  // the gateway's local time of the answer
    FiguresSnapshot gateway;
    StoreFigures store;
    ProcessFigures process;
    QMap<int, qint64> queueByCode;  // rows of the last 30 days per send state code
    QList<ChartBucket> hours;  // kStatusHours, oldest first, the current hour last
    QList<ChartBucket> days;  // kStatusDays, oldest first, today last
};

// The buckets are laid out from the database's time of the read (the gateway's time when the
// database did not answer).
StatusView BuildStatusView(const QString& version, const QDateTime& now, const FiguresSnapshot& gateway,
    const StoreFigures& store, const ProcessFigures& process);

// The queued messages waiting now: code 0 of the last 30 days.
qint64 QueuedNow(const StatusView& view);
