/*
 * Builds the StatusView. ClassifySentRow maps a send state code to a send class and a delivery
 * class, and add() sums a grouped count into a chart bucket by those classes. BuildStatusView lays
 * out 24 hourly and 30 daily buckets ending at the database's read time. It drops each grouped row
 * into the buckets it falls in and totals rows per code.
 */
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
    // Unknown codes map to None for both classes, so they are counted per code but appear on no
    // chart.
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

// The bucket of `at` among `count` buckets (hours or days) that end with the one of `last`;
// -1 outside them. Counted on the date and hour fields: no time zone conversion per row.
qsizetype hourIndex(const QDateTime& at, const QDateTime& last, int count)
{
    if (!at.isValid())
        return -1;
    // With last at 14:00 today and at 22:00 yesterday, back = 1*24 + 14 - 22 = 16, giving index 24
    // - 1 - 16 = 7. A row after the last hour gives a negative back, and so -1.
    const qint64 back = at.date().daysTo(last.date()) * 24 + last.time().hour() - at.time().hour();
    return back < 0 || back >= count ? -1 : count - 1 - back;
}

qsizetype dayIndex(const QDateTime& at, const QDate& last, int count)
{
    if (!at.isValid())
        return -1;
    // A row dated today gives back 0 and the last index, 29.
    const qint64 back = at.date().daysTo(last);
    return back < 0 || back >= count ? -1 : count - 1 - back;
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
    // The database's clock is preferred, so rows and buckets share one time base.
    const QDateTime base = store.serverNow.isValid() ? store.serverNow : now;
    const QDateTime thisHour(base.date(), QTime(base.time().hour(), 0));
    const QDateTime today(base.date(), QTime(0, 0));
    for (int i = kStatusHours - 1; i >= 0; --i)
        v.hours.append({thisHour.addSecs(-3600LL * i)});
    for (int i = kStatusDays - 1; i >= 0; --i)
        v.days.append({today.addDays(-i)});
    for (const SentCount& c : store.sent) {
        // Counted whatever the row's time, so rows outside the chart windows still appear in
        // queueByCode.
        v.queueByCode[c.code] += c.count;
        if (const qsizetype h = hourIndex(c.hour, thisHour, kStatusHours); h >= 0)
            add(v.hours[h], c);
        if (const qsizetype d = dayIndex(c.hour, today.date(), kStatusDays); d >= 0)
            add(v.days[d], c);
    }
    for (const QueuedCount& q : store.queued) {
        // Queued rows are all counted under code 0, which QueuedNow reads.
        v.queueByCode[0] += q.count;
        if (const qsizetype h = hourIndex(q.hour, thisHour, kStatusHours); h >= 0)
            v.hours[h].queued += q.count;
        if (const qsizetype d = dayIndex(q.hour, today.date(), kStatusDays); d >= 0)
            v.days[d].queued += q.count;
    }
    return v;
}

qint64 QueuedNow(const StatusView& view)
{
    return view.queueByCode.value(0);
}
