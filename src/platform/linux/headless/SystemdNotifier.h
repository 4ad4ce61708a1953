#pragma once
// systemd's notification socket (sd_notify): READY=1, WATCHDOG=1, STOPPING=1, and while the
// start-up lasts EXTEND_TIMEOUT_USEC. Created only when NOTIFY_SOCKET is set.
#include "platform/ServiceNotifier.h"

class SystemdNotifier : public ServiceNotifier {
public:
    SystemdNotifier();
    bool Active() const override { return true; }
    void Ready() override;
    void Alive() override;
    void Stopping() override;
    std::chrono::microseconds WatchdogInterval() const override { return m_watchdog; }

    // How much more time each Alive() during the start-up asks for.
    static constexpr std::chrono::minutes kStartUpExtension {15};

private:
    std::chrono::microseconds m_watchdog {0};
    bool m_ready = false;
};
