/*
 * Reports each unreadable row once. Every check collects the rows unreadable now, reports only
 * those missing from the previous check, then keeps exactly the current set. A corrected row drops
 * out, so it is reported again if it breaks anew.
 */
#include "engine/UnreadableDateReport.h"
#include "data/SmsStore.h"
#include "gateway/PassContext.h"
#include "util/Log.h"

void UnreadableDateReport::Check(PassContext& c)
{
    QSet<qint64> now;
    for (const UnreadableDate& d : c.store.UnreadableDates()) {
        now.insert(d.Sms_Id);
        if (m_reported.contains(d.Sms_Id))
            continue;
        Log::Warning(QStringLiteral("message %1 is left out of sending and delivery: its %2 holds '%3', which is not a "
                                    "date-time (YYYY-MM-DD HH:MM:SS)")
                         .arg(d.Sms_Id)
                         .arg(d.Column, d.Value));
        // Each new row overwrites the status text, so the last one reported in a check stays
        // shown.
        c.op.SetStatusText(QStringLiteral("تاريخ نامعتبر در پيام شماره %1 (%2)").arg(d.Sms_Id).arg(d.Column));
    }
    // Replaced only when listing succeeds; if UnreadableDates throws, the old set stays.
    m_reported = now;
}
