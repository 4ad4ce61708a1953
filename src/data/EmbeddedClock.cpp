#include "data/EmbeddedClock.h"
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// The pinned time is the process's; a batch's time belongs to the thread that runs the batch
// (the work cycle and the status page's connection each run their own).
struct PinState {
    std::mutex mutex;
    bool pinned = false;
    QDateTime pinnedAt;
};
PinState& pin()
{
    static PinState s;
    return s;
}
struct BatchState {
    int depth = 0;
    QDateTime now;
    QString nowText;  // its text, once asked for
    QByteArray nowUtf8;  // the same as UTF-8
    // The days found during the batch to be whole: no change of the clocks skips a time of them.
    struct Day {
        qint64 julianDay;
        bool whole;
    };
    std::vector<Day> days;
};
thread_local BatchState batch;

QDateTime liveNow()
{
    PinState& p = pin();
    const std::lock_guard<std::mutex> lock(p.mutex);
    return p.pinned ? p.pinnedAt : QDateTime::currentDateTime();
}
}

namespace EmbeddedClock {
void Pin(const QDateTime& now)
{
    PinState& p = pin();
    const std::lock_guard<std::mutex> lock(p.mutex);
    p.pinned = true;
    p.pinnedAt = now.toLocalTime();
}

void Unpin()
{
    PinState& p = pin();
    const std::lock_guard<std::mutex> lock(p.mutex);
    p.pinned = false;
    p.pinnedAt = QDateTime();
}

bool IsPinned()
{
    PinState& p = pin();
    const std::lock_guard<std::mutex> lock(p.mutex);
    return p.pinned;
}

QDateTime Now()
{
    return batch.depth > 0 ? batch.now : liveNow();
}

QString NowText()
{
    if (batch.depth == 0)
        return EmbeddedDateTimeText(liveNow());
    if (batch.nowText.isNull())
        batch.nowText = EmbeddedDateTimeText(batch.now);
    return batch.nowText;
}

QByteArray NowUtf8()
{
    if (batch.depth == 0)
        return EmbeddedDateTimeText(liveNow()).toUtf8();
    if (batch.nowUtf8.isNull())
        batch.nowUtf8 = NowText().toUtf8();
    return batch.nowUtf8;
}

BatchScope::BatchScope() : m_outer(batch.depth == 0)
{
    if (m_outer) {
        batch.now = liveNow();
        batch.nowText = QString();
        batch.nowUtf8 = QByteArray();
        batch.days.clear();
    }
    ++batch.depth;
}

BatchScope::~BatchScope()
{
    --batch.depth;
}
}

namespace {
// Appends n as exactly `width` digits (0 <= n < 10^width).
void appendDigits(char*& out, int n, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + n % 10);
        n /= 10;
    }
    out += width;
}

// The digits of text[at, at + count) as a number; -1 unless all are ASCII digits. Char is a
// UTF-16 code unit or a UTF-8 byte: a byte of a longer sequence is no digit either.
template<typename Char>
int asciiNumber(const Char* text, qsizetype at, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned c = text[at + i];
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + int(c - '0');
    }
    return n;
}

// The common texts: ASCII digits, an optional time after a blank or 'T', no surrounding
// blanks. False for any other text, which the general reading then takes.
template<typename Char>
bool readPlainDateTime(const Char* c, qsizetype n, QDate* date, QTime* time)
{
    if (n != 10 && n != 16 && n != 19 && !(n >= 21 && n <= 29))
        return false;
    if (c[4] != '-' || c[7] != '-')
        return false;
    const int year = asciiNumber(c, 0, 4), month = asciiNumber(c, 5, 2), day = asciiNumber(c, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return false;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (n > 10) {
        if ((c[10] != ' ' && c[10] != 'T') || c[13] != ':')
            return false;
        hour = asciiNumber(c, 11, 2);
        minute = asciiNumber(c, 14, 2);
        if (hour < 0 || minute < 0)
            return false;
    }
    if (n > 16) {
        if (c[16] != ':')
            return false;
        second = asciiNumber(c, 17, 2);
        if (second < 0)
            return false;
    }
    if (n > 19) {
        if (c[19] != '.')
            return false;
        // The fraction: 1 to 9 digits, read as milliseconds from its first three.
        const int digits = int(n - 20);
        if (asciiNumber(c, 20, digits) < 0)
            return false;
        for (int i = 0; i < 3; ++i)
            ms = ms * 10 + (i < digits ? int(unsigned(c[20 + i]) - '0') : 0);
    }
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second, ms);
    return true;
}

// The general reading: every form, with blanks around it.
bool readAnyDateTime(const QString& text, QDate* date, QTime* time)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    *date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7))
        ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    *time = QTime(m.hasCaptured(4) ? m.captured(4).toInt() : 0, m.hasCaptured(5) ? m.captured(5).toInt() : 0,
        m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    return true;
}
}

QString EmbeddedDateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() >= 1 && d.year() <= 9999) {
        char buffer[24];
        char* out = buffer;
        appendDigits(out, d.year(), 4);
        *out++ = '-';
        appendDigits(out, d.month(), 2);
        *out++ = '-';
        appendDigits(out, d.day(), 2);
        *out++ = ' ';
        appendDigits(out, t.hour(), 2);
        *out++ = ':';
        appendDigits(out, t.minute(), 2);
        *out++ = ':';
        appendDigits(out, t.second(), 2);
        if (t.msec() != 0) {
            *out++ = '.';
            appendDigits(out, t.msec(), 3);
        }
        return QString::fromLatin1(buffer, out - buffer);
    }
    QString text =
        d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    if (t.msec() != 0)
        text += QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

bool ReadEmbeddedDateFields(const QString& text, QDate* date, QTime* time)
{
    if (!readPlainDateTime(text.utf16(), text.size(), date, time) && !readAnyDateTime(text, date, time))
        return false;
    return date->isValid() && time->isValid();
}

bool ReadEmbeddedDateBytes(QByteArrayView utf8, QDate* date, QTime* time)
{
    // The last two common texts read on this thread, with their fields: a listing reads the
    // same few date-times (the server's time, the send time of a group) on row after row.
    struct Known {
        char text[29];
        qsizetype size = -1;
        QDate date;
        QTime time;
    };
    thread_local Known known[2];
    thread_local int older = 0;
    for (const Known& k : known)
        if (k.size == utf8.size() && std::memcmp(k.text, utf8.data(), size_t(k.size)) == 0) {
            *date = k.date;
            *time = k.time;
            return true;
        }
    if (!readPlainDateTime(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), date, time))
        return ReadEmbeddedDateFields(QString::fromUtf8(utf8), date, time);
    if (!date->isValid() || !time->isValid())
        return false;
    Known& k = known[older];
    older = 1 - older;
    std::memcpy(k.text, utf8.data(), size_t(utf8.size()));  // a common text has at most 29 bytes
    k.size = utf8.size();
    k.date = *date;
    k.time = *time;
    return true;
}

namespace {
// Whether every time of the day is a local time: the day and the next begin at local times
// with the same offset from UTC. In every zone changes of the clocks are days apart, so a
// day that one change touches begins at a time the change skips, or the next one begins at
// another offset.
bool wholeLocalDay(QDate day)
{
    const QDateTime start(day, QTime(0, 0));
    const QDateTime next(day.addDays(1), QTime(0, 0));
    return start.isValid() && next.isValid() && start.offsetFromUtc() == next.offsetFromUtc();
}
}

bool LocalTimeExists(QDate date, QTime time)
{
    if (batch.depth > 0 && date.isValid()) {
        const qint64 jd = date.toJulianDay();
        auto known = std::find_if(
            batch.days.begin(), batch.days.end(), [jd](const BatchState::Day& d) { return d.julianDay == jd; });
        if (known == batch.days.end()) {
            if (batch.days.size() >= 16)
                batch.days.clear();
            batch.days.push_back({jd, wholeLocalDay(date)});
            known = batch.days.end() - 1;
        }
        if (known->whole)
            return time.isValid();
    }
    return QDateTime(date, time).isValid();
}

QDateTime ParseEmbeddedDateTime(const QString& text)
{
    QDate d;
    QTime t;
    if (!ReadEmbeddedDateFields(text, &d, &t))
        return QDateTime();
    return QDateTime(d, t);
}
