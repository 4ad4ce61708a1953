#include "gateway/TTimer.h"
#include "gateway/HandlerGuard.h"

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
    if (OnTimer)
        RunGuarded(OnTimer, OnError);
}
