/*
 * Remembers, for each text, when it was last written and how often it was suppressed since then.
 * Pass reads and updates this under the mutex, and NowMs supplies the steady clock it expects.
 */
#include "util/RepeatFilter.h"
#include <chrono>

QString RepeatFilter::Pass(const QString& text, qint64 nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_seen.find(text);
    if (it != m_seen.end()) {
        Seen& seen = it.value();
        const qint64 sinceMs = nowMs - seen.writtenMs;
        // For example, a text written at 0 ms and seen again at 300000 ms is only counted; once
        // 600000 ms have passed it is written again.
        if (sinceMs < kQuietMs) {
            ++seen.repeats;
            return QString();
        }
        const qint64 repeats = seen.repeats;
        seen = Seen {nowMs, 0};
        if (repeats == 0)
            return text;
        // For example, with 3 repeats and sinceMs 720000 this gives "... (repeated 3 times in the
        // last 12 minutes)".
        return QStringLiteral("%1 (repeated %2 %3 in the last %4 minutes)")
            .arg(text)
            .arg(repeats)
            .arg(repeats == 1 ? QStringLiteral("time") : QStringLiteral("times"))
            .arg(sinceMs / 60000);
    }
    // A linear scan over at most kMaxTexts entries finds the entry written longest ago.
    if (m_seen.size() >= kMaxTexts) {
        auto oldest = m_seen.begin();
        for (auto i = m_seen.begin(); i != m_seen.end(); ++i)
            if (i.value().writtenMs < oldest.value().writtenMs)
                oldest = i;
        m_seen.erase(oldest);
    }
    m_seen.insert(text, Seen {nowMs, 0});
    return text;
}

void RepeatFilter::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_seen.clear();
}

qint64 RepeatFilter::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
