#include "status/StatusView.h"

RowClass ClassifySentRow(int code, bool hasRef)
{
    switch (code) {
    case 1: return {SendOutcomeClass::Refused, DeliveryClass::None};
    case 10: return {SendOutcomeClass::Failed, DeliveryClass::None};
    case 6:
        return hasRef ? RowClass {SendOutcomeClass::Accepted, DeliveryClass::Failed}
                      : RowClass {SendOutcomeClass::Failed, DeliveryClass::None};
    case 3: return {SendOutcomeClass::Accepted, DeliveryClass::Delivered};
    case 2:
    case 5:
    case 7: return {SendOutcomeClass::Accepted, DeliveryClass::Pending};
    case 4:
    case 8:
    case 9:
    case 11:
    case 12: return {SendOutcomeClass::Accepted, DeliveryClass::Failed};
    default: return {};
    }
}

namespace {
void add(ChartBucket& b, const SentCount& c)
{
    const RowClass k = ClassifySentRow(c.code, c.hasRef);
    switch (k.send) {
    case SendOutcomeClass::Accepted: b.accepted += c.count; break;
    case SendOutcomeClass::Refused: b.refused += c.count; break;
    case SendOutcomeClass::Failed: b.failed += c.count; break;
    case SendOutcomeClass::None: break;
    }
    switch (k.delivery) {
    case DeliveryClass::Delivered: b.delivered += c.count; break;
    case DeliveryClass::Failed: b.deliveryFailed += c.count; break;
    case DeliveryClass::Pending: b.pending += c.count; break;
    case DeliveryClass::None: break;
    }
}

// The bucket index of `at` among `count` buckets of `step` seconds that end with the one
// starting at `last`; -1 outside them.
qsizetype indexOf(const QDateTime& at, const QDateTime& last, qint64 stepSeconds, int count)
{
    if (!at.isValid())
        return -1;
    const qint64 back = at.secsTo(last);
    if (back < 0 && -back >= stepSeconds)
        return -1;  // after the last bucket
    const qint64 steps = back <= 0 ? 0 : (back + stepSeconds - 1) / stepSeconds;
    return steps >= count ? -1 : count - 1 - steps;
}
}

StatusView BuildStatusView(const QString& version, const QDateTime& now, const FiguresSnapshot& gateway,
    const StoreFigures& store, const ProcessFigures& process)
{
    StatusView v;
    v.version = version;
    v.now = now;
    v.gateway = gateway;
    v.store = store;
    v.process = process;
    const QDateTime base = store.serverNow.isValid() ? store.serverNow : now;
    const QDateTime thisHour(base.date(), QTime(base.time().hour(), 0));
    const QDateTime today(base.date(), QTime(0, 0));
    for (int i = kStatusHours - 1; i >= 0; --i)
        v.hours.append({thisHour.addSecs(-3600LL * i)});
    for (int i = kStatusDays - 1; i >= 0; --i)
        v.days.append({today.addDays(-i)});
    for (const SentCount& c : store.sent) {
        v.queueByCode[c.code] += c.count;
        const qsizetype h = indexOf(c.hour, thisHour, 3600, kStatusHours);
        if (h >= 0)
            add(v.hours[h], c);
        const qsizetype d = c.hour.isValid() ? kStatusDays - 1 - c.hour.date().daysTo(base.date()) : -1;
        if (d >= 0 && d < kStatusDays)
            add(v.days[d], c);
    }
    for (const QueuedCount& q : store.queued) {
        v.queueByCode[0] += q.count;
        const qsizetype h = indexOf(q.hour, thisHour, 3600, kStatusHours);
        if (h >= 0)
            v.hours[h].queued += q.count;
        const qsizetype d = q.hour.isValid() ? kStatusDays - 1 - q.hour.date().daysTo(base.date()) : -1;
        if (d >= 0 && d < kStatusDays)
            v.days[d].queued += q.count;
    }
    return v;
}

qint64 QueuedNow(const StatusView& view)
{
    return view.queueByCode.value(0);
}
