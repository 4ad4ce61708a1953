// The watchdog is fed from the event loop at half the interval, and from the wait pump while a
// provider call keeps the loop from running; a loop that does not run and no pump: no feeding.
#include "platform/ServiceNotifier.h"
#include "platform/ServiceWatchdog.h"
#include "util/WaitPump.h"
#include "UtilTestSupport.h"
#include <QThread>
#include <gtest/gtest.h>

namespace {

class CountingNotifier : public NoServiceNotifier {
public:
    explicit CountingNotifier(std::chrono::microseconds watchdog, bool active = true)
        : m_watchdog(watchdog), m_active(active)
    {
    }
    bool Active() const override { return m_active; }
    void Alive() override { ++alive; }
    std::chrono::microseconds WatchdogInterval() const override { return m_watchdog; }
    int alive = 0;

private:
    std::chrono::microseconds m_watchdog;
    bool m_active;
};

TEST(ServiceWatchdogTest, FedFromTheLoopAndFromTheWaitPumpOnly)
{
    using namespace std::chrono_literals;
    CountingNotifier notifier(400ms);
    {
        ServiceWatchdog watchdog(notifier);
        EXPECT_EQ(watchdog.Period(), 200ms);
        EXPECT_TRUE(HasWaitPump());

        // The event loop runs: a feed every 200 ms.
        utiltest::waitUntil([] { return false; }, 700);
        EXPECT_GE(notifier.alive, 2);
        EXPECT_LE(notifier.alive, 4);

        // A stuck loop: nothing feeds it.
        notifier.alive = 0;
        QThread::msleep(700);
        EXPECT_EQ(notifier.alive, 0);

        // A provider call that waits: the pump feeds once each period, not on every call.
        QElapsedTimer call;
        call.start();
        while (call.elapsed() < 700) {
            PumpWhileWaiting();
            QThread::msleep(50);
        }
        EXPECT_GE(notifier.alive, 3);  // the first at once (the loop was stuck), then every 200 ms
        EXPECT_LE(notifier.alive, 5);
    }
    EXPECT_FALSE(HasWaitPump()) << "the pump goes with the watchdog";
}

TEST(ServiceWatchdogTest, NothingWithoutAServiceManager)
{
    CountingNotifier notifier(std::chrono::milliseconds(400), false);
    ServiceWatchdog watchdog(notifier);
    EXPECT_FALSE(HasWaitPump());
    utiltest::waitUntil([] { return false; }, 500);
    PumpWhileWaiting();
    EXPECT_EQ(notifier.alive, 0);
}

}  // namespace
