#pragma once
#include <QHash>
#include <QString>
#include <mutex>

// Keeps an error or warning that comes back unchanged from flooding an output (the log file, the
// journal): a text is written the first time; the same text again within the quiet time is only
// counted; once the quiet time has passed since it was last written, the next one is written
// with the count, "<text> (repeated N times in the last M minutes)", and the counting starts
// over. Texts are told apart exactly (one that differs by an ID is another text). At most
// kMaxTexts texts are remembered; the one written longest ago is dropped first. Thread-safe.
class RepeatFilter {
public:
    static constexpr qint64 kQuietMs = 10 * 60 * 1000;
    static constexpr int kMaxTexts = 64;

    // The line to write for `text` at `nowMs` (any steadily rising clock in milliseconds), or
    // an empty string when it is only counted.
    QString Pass(const QString& text, qint64 nowMs);
    // Forgets every text (a new log file starts).
    void Clear();
    // Milliseconds of the steady clock, for Pass.
    static qint64 NowMs();

private:
    struct Seen {
        qint64 writtenMs = 0;
        qint64 repeats = 0;
    };
    std::mutex m_mutex;
    QHash<QString, Seen> m_seen;
};
