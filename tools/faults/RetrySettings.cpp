/*
 * Builds the gateway's [Retry] waits: shortened copies, the delay after each call (the last delay
 * repeats), worst-case waits before a message goes out again, and the INI and one-line text forms
 * of the same five fields.
 */
#include "RetrySettings.h"

#include <QStringList>

#include <algorithm>

namespace {
QString joined(const QList<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(',');
}
}

RetrySettings RetrySettings::Shortened(int factor) const
{
    RetrySettings s = *this;
    if (factor <= 1)
        return s;
    // Integer division, floored at 1 s: with factor 20, 180 becomes 9 and the delays
    // 60,120,300,600,1800 become 3,6,15,30,90.
    auto shorter = [factor](int seconds) { return std::max(1, seconds / factor); };
    s.neverReceivedAfterSec = shorter(neverReceivedAfterSec);
    s.restSec = shorter(restSec);
    for (int& d : s.delaysSec)
        d = shorter(d);
    return s;
}

int RetrySettings::DelayAfterCall(int n) const
{
    if (delaysSec.isEmpty())
        return 0;
    // n is clamped into 1..size, so with five delays n = 0 reads the first and n = 7 reads the
    // fifth.
    return delaysSec.value(std::clamp(n, 1, int(delaysSec.size())) - 1);
}

int RetrySettings::LongestWaitAfter(int outageS) const
{
    // The calls of one message lie at least the believe time and the delay apart.
    int calls = 1;
    for (int spent = 0;; ++calls) {
        spent += neverReceivedAfterSec + DelayAfterCall(calls);
        // Stops once the outage is used up or the delay no longer grows; with the defaults and
        // outageS = 500, call 1 ends at 240 s and call 2 at 540 s, giving 180 + 180 + 120 = 480.
        if (spent > outageS || DelayAfterCall(calls) == DelayAfterCall(calls + 1))
            break;
    }
    return neverReceivedAfterSec + restSec + DelayAfterCall(calls);
}

int RetrySettings::LongestWait() const
{
    return neverReceivedAfterSec + restSec + (delaysSec.isEmpty() ? 0 : *std::max_element(delaysSec.begin(), delaysSec.end()));
}

QByteArray RetrySettings::IniSection() const
{
    return QString("[Retry]\r\nNeverReceivedAfterSec=%1\r\nDelaysSec=%2\r\nLimitHours=%3\r\nRestSec=%4\r\n")
        .arg(neverReceivedAfterSec)
        .arg(joined(delaysSec))
        .arg(limitHours)
        .arg(restSec)
        .toUtf8();
}

QString RetrySettings::Describe() const
{
    return QString("NeverReceivedAfterSec=%1 DelaysSec=%2 LimitHours=%3 RestSec=%4")
        .arg(neverReceivedAfterSec)
        .arg(joined(delaysSec))
        .arg(limitHours)
        .arg(restSec);
}
