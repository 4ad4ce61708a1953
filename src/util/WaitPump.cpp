/*
 * Keeps the pump and the duty in globals and runs them once per call on the main thread, duty
 * first, with a flag that stops a pump from starting itself again.
 */
#include "util/WaitPump.h"
#include <QCoreApplication>
#include <QThread>

namespace {
std::function<void()> g_pump;
std::function<void()> g_duty;
bool g_inside = false;
}

void SetWaitDuty(std::function<void()> duty)
{
    g_duty = std::move(duty);
}

void SetWaitPump(std::function<void()> pump)
{
    g_pump = std::move(pump);
}

bool HasWaitPump()
{
    return g_pump || g_duty;
}

void PumpWhileWaiting()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!HasWaitPump() || g_inside || !app || QThread::currentThread() != app->thread())
        return;
    g_inside = true;
    try {
        if (g_duty)
            g_duty();
        if (g_pump)
            g_pump();
    } catch (...) {
        // The flag is cleared before rethrowing, so a throwing pump does not block every later
        // pump.
        g_inside = false;
        throw;
    }
    g_inside = false;
}

bool InsideWaitPump()
{
    return g_inside;
}
