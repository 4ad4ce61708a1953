/*
 * Feeds the service manager from a precise event-loop timer and, while a wait keeps the loop from
 * running, from the wait pump, which feeds only once a full period has passed since the last feed.
 */
#include "platform/ServiceWatchdog.h"
#include "platform/ServiceNotifier.h"
#include "util/WaitPump.h"
#include <algorithm>

ServiceWatchdog::ServiceWatchdog(ServiceNotifier& notifier) : m_notifier(notifier)
{
    // With no listener nothing is set up, and the destructor then leaves the wait pump alone.
    if (!m_notifier.Active())
        return;
    const auto watchdog = std::chrono::duration_cast<std::chrono::milliseconds>(m_notifier.WatchdogInterval());
    // Zero keeps the one-minute default; a 30 s interval gives 15 s, and anything under 2 ms gives
    // 1 ms.
    if (watchdog.count() > 0)
        m_period = std::max(watchdog / 2, std::chrono::milliseconds(1));
    m_sinceFed.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_period);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { feed(); });
    m_timer.start();
    // The service has no other pump: this one does nothing but tell the manager.
    SetWaitPump([this] { feedIfDue(); });
}

ServiceWatchdog::~ServiceWatchdog()
{
    if (m_notifier.Active())
        SetWaitPump({});
}

void ServiceWatchdog::feed()
{
    m_notifier.Alive();
    m_sinceFed.restart();
}

void ServiceWatchdog::feedIfDue()
{
    if (m_sinceFed.elapsed() >= m_period.count())
        feed();
}
