/*
 * Sends state lines to systemd over its notify socket. Until Ready, Alive extends the start
 * timeout; after Ready, it pings the watchdog only when one is configured. Failed sends are logged
 * and never thrown.
 */
#include "platform/linux/headless/SystemdNotifier.h"
#include "util/Log.h"
#include <QByteArray>
#include <QString>
#include <systemd/sd-daemon.h>

namespace {
void notify(const QByteArray& state)
{
    // The 0 leaves NOTIFY_SOCKET in the environment, so later calls can still reach the socket.
    const int r = sd_notify(0, state.constData());
    if (r < 0)
        Log::Warning(QStringLiteral("the service manager could not be told %1 (error %2)")
                         .arg(QString::fromLatin1(state).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                         .arg(-r));
}
}

SystemdNotifier::SystemdNotifier()
{
    // Unset WATCHDOG_USEC (or one meant for another process) gives 0: no watchdog.
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0)
        m_watchdog = std::chrono::microseconds(usec);
}

void SystemdNotifier::Ready()
{
    m_ready = true;
    notify("READY=1\nSTATUS=running");
}

void SystemdNotifier::Alive()
{
    if (m_ready) {
        if (m_watchdog.count() > 0)
            notify("WATCHDOG=1");
        return;
    }
    // Each call asks for kStartUpExtension more from now, 900000000 microseconds for 15 minutes,
    // so start-up must keep calling Alive before that runs out.
    notify("EXTEND_TIMEOUT_USEC=" +
        QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::microseconds>(kStartUpExtension).count())));
}

void SystemdNotifier::Stopping()
{
    notify("STOPPING=1\nSTATUS=stopping");
}

std::unique_ptr<ServiceNotifier> CreateServiceNotifier()
{
    // Without NOTIFY_SOCKET nothing listens, so a notifier that does nothing is used.
    if (qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
        return std::make_unique<NoServiceNotifier>();
    return std::make_unique<SystemdNotifier>();
}
