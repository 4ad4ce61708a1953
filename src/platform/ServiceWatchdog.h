#pragma once
// Keeps the service manager told that the service is alive: a timer of the event loop feeds the
// watchdog at half the interval the manager gives, so a stuck event loop trips it; while a
// provider call waits (the loop does not run, the transport calls the wait pump), the pump feeds
// it as well, so a call that lasts does not. During the start-up the pump asks for more start-up
// time instead (ServiceNotifier::Alive). Nothing at all when no service manager listens.
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

class ServiceNotifier;

class ServiceWatchdog {
public:
    explicit ServiceWatchdog(ServiceNotifier& notifier);
    ~ServiceWatchdog();
    ServiceWatchdog(const ServiceWatchdog&) = delete;
    ServiceWatchdog& operator=(const ServiceWatchdog&) = delete;

    // How often it tells the manager: half the watchdog interval, or once a minute for the
    // start-up's extensions when there is no watchdog.
    std::chrono::milliseconds Period() const { return m_period; }

private:
    void feed();
    void feedIfDue();

    ServiceNotifier& m_notifier;
    QTimer m_timer;
    QElapsedTimer m_sinceFed;
    std::chrono::milliseconds m_period {60000};
};
