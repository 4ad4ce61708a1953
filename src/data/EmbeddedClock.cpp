#include "data/EmbeddedClock.h"
#include <QRegularExpression>
#include <mutex>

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

BatchScope::BatchScope() : m_outer(batch.depth == 0)
{
    if (m_outer) {
        batch.now = liveNow();
        batch.nowText = QString();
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

// The digits of text[at, at + count) as a number; -1 unless all are ASCII digits.
int asciiNumber(const QChar* text, qsizetype at, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The common texts: ASCII digits, an optional time after a blank or 'T', no surrounding
// blanks. False for any other text, which the general reading then takes.
bool readPlainDateTime(const QString& text, QDate* date, QTime* time)
{
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    if (n != 10 && n != 16 && n != 19 && !(n >= 21 && n <= 29))
        return false;
    if (c[4] != u'-' || c[7] != u'-')
        return false;
    const int year = asciiNumber(c, 0, 4), month = asciiNumber(c, 5, 2), day = asciiNumber(c, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return false;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (n > 10) {
        if ((c[10] != u' ' && c[10] != u'T') || c[13] != u':')
            return false;
        hour = asciiNumber(c, 11, 2);
        minute = asciiNumber(c, 14, 2);
        if (hour < 0 || minute < 0)
            return false;
    }
    if (n > 16) {
        if (c[16] != u':')
            return false;
        second = asciiNumber(c, 17, 2);
        if (second < 0)
            return false;
    }
    if (n > 19) {
        if (c[19] != u'.')
            return false;
        // The fraction: 1 to 9 digits, read as milliseconds from its first three.
        const int digits = int(n - 20);
        if (asciiNumber(c, 20, digits) < 0)
            return false;
        for (int i = 0; i < 3; ++i)
            ms = ms * 10 + (i < digits ? c[20 + i].unicode() - u'0' : 0);
    }
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second, ms);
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
    QDate& d = *date;
    QTime& t = *time;
    if (!readPlainDateTime(text, &d, &t)) {
        static const QRegularExpression re(QStringLiteral(
            "^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*$"));
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            return false;
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        int ms = 0;
        if (m.hasCaptured(7))
            ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        t = QTime(m.hasCaptured(4) ? m.captured(4).toInt() : 0, m.hasCaptured(5) ? m.captured(5).toInt() : 0,
            m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    }
    return d.isValid() && t.isValid();
}

QDateTime ParseEmbeddedDateTime(const QString& text)
{
    QDate d;
    QTime t;
    if (!ReadEmbeddedDateFields(text, &d, &t))
        return QDateTime();
    return QDateTime(d, t);
}
