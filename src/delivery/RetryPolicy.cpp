/*
 * Builds a RetryPolicy from the [Retry] settings and picks the wait after a given number of
 * unreceived calls. Each value that is no whole number of 0 or more keeps its default and is
 * logged as a warning.
 */
#include "delivery/RetryPolicy.h"
#include "util/Log.h"
#include "util/SettingsTable.h"
#include <algorithm>

namespace {
// The trimmed text must parse as an int of 0 or more. Otherwise `value` is left as it was, and the
// warning names that kept value.
bool readSeconds(Setting id, const QString& text, int& value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n >= 0) {
        value = n;
        return true;
    }
    const SettingEntry& e = SettingOf(id);
    Log::Warning(QStringLiteral("setting [%1] %2=%3 is no whole number of 0 or more; %4 is used")
                     .arg(QLatin1String(e.section), QLatin1String(e.key), text)
                     .arg(value));
    return false;
}
}

int RetryPolicy::DelayAfter(int calls) const
{
    if (delaysSec.isEmpty())
        return 0;
    // calls is clamped into the list: 1 gives the first delay, 0 or less also gives the first, and
    // 9 with five delays gives the last one.
    return delaysSec[std::clamp<qsizetype>(calls - 1, 0, delaysSec.size() - 1)];
}

RetryPolicy RetryPolicy::FromSettings()
{
    RetryPolicy p;
    readSeconds(Setting::RetryNeverReceivedAfterSec, ReadSetting(Setting::RetryNeverReceivedAfterSec),
        p.neverReceivedAfterSec);
    readSeconds(Setting::RetryLimitHours, ReadSetting(Setting::RetryLimitHours), p.limitHours);
    readSeconds(Setting::RetryRestSec, ReadSetting(Setting::RetryRestSec), p.restSec);
    const QString delays = ReadSetting(Setting::RetryDelaysSec);
    QList<int> parsed;
    // One bad item discards the whole list, so "60,x,300" keeps the default. Empty items are
    // skipped, so "60,,120" gives {60, 120}.
    for (const QString& item : delays.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int n = -1;
        bool ok = false;
        n = item.trimmed().toInt(&ok);
        if (!ok || n < 0) {
            parsed.clear();
            break;
        }
        parsed << n;
    }
    // An empty setting parses to nothing and also keeps the default, with a warning.
    if (!parsed.isEmpty())
        p.delaysSec = parsed;
    else
        Log::Warning(QStringLiteral("setting [Retry] DelaysSec=%1 is no list of whole seconds; the default is used")
                         .arg(delays));
    return p;
}
