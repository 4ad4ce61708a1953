#include "data/EmbeddedClock.h"
#include <QRegularExpression>

namespace {
struct ClockState {
    bool pinned = false;
    QDateTime pinnedAt;
    int batchDepth = 0;
    QDateTime batchNow;
};
ClockState& state()
{
    static ClockState s;
    return s;
}
QDateTime liveNow()
{
    return state().pinned ? state().pinnedAt : QDateTime::currentDateTime();
}
}

namespace EmbeddedClock {
void Pin(const QDateTime& now)
{
    state().pinned = true;
    state().pinnedAt = now.toLocalTime();
}

void Unpin()
{
    state().pinned = false;
    state().pinnedAt = QDateTime();
}

bool IsPinned()
{
    return state().pinned;
}

QDateTime Now()
{
    return state().batchDepth > 0 ? state().batchNow : liveNow();
}

BatchScope::BatchScope() : m_outer(state().batchDepth == 0)
{
    if (m_outer)
        state().batchNow = liveNow();
    ++state().batchDepth;
}

BatchScope::~BatchScope()
{
    --state().batchDepth;
}
}

QString EmbeddedDateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    const QTime t = local.time();
    QString text =
        local.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    if (t.msec() != 0)
        text += QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

QDateTime ParseEmbeddedDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7))
        ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime t(m.hasCaptured(4) ? m.captured(4).toInt() : 0, m.hasCaptured(5) ? m.captured(5).toInt() : 0,
        m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}
