#include "gateway/TTimer.h"
#include "gateway/HandlerGuard.h"
#include "util/WaitPump.h"

TTimer::TTimer(const QString& name, int intervalMs, QObject* parent)
    : QObject(parent), m_name(name), m_interval(intervalMs)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::Fire);
}

void TTimer::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    update();
}

void TTimer::SetInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    update();
}

void TTimer::update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

void TTimer::Fire()
{
    // A tick that comes while a call keeps the thread waiting is skipped: the pass it would
    // start would run in the middle of another. The timer fires again at its next interval.
    if (InsideWaitPump())
        return;
    if (OnTimer)
        RunGuarded(OnTimer, OnError);
}
