#pragma once
// What a program started by a service manager tells it: that its start-up is done, that it is
// alive (the watchdog), that it stops. tessaly-service creates one; without a service manager
// that listens (or on a platform without one) every call does nothing.
#include <chrono>
#include <memory>

class ServiceNotifier {
public:
    virtual ~ServiceNotifier() = default;
    // True when a service manager listens.
    virtual bool Active() const = 0;
    // The start-up is done: the service runs.
    virtual void Ready() = 0;
    // Still alive. Before Ready it asks for more time for the start-up (a step that waits
    // long, such as a provider call); after it, it feeds the watchdog.
    virtual void Alive() = 0;
    // The stop has begun.
    virtual void Stopping() = 0;
    // Within how long the service manager expects Alive() once the service runs; zero when it
    // watches nothing.
    virtual std::chrono::microseconds WatchdogInterval() const = 0;
};

class NoServiceNotifier : public ServiceNotifier {
public:
    bool Active() const override { return false; }
    void Ready() override { }
    void Alive() override { }
    void Stopping() override { }
    std::chrono::microseconds WatchdogInterval() const override { return std::chrono::microseconds(0); }
};

// The service manager's notifier of this platform (systemd's on Linux): a NoServiceNotifier
// when nothing listens.
std::unique_ptr<ServiceNotifier> CreateServiceNotifier();
