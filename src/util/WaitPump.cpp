#include "util/WaitPump.h"
#include <QCoreApplication>
#include <QThread>

namespace {
std::function<void()> g_pump;
bool g_inside = false;
}

void SetWaitPump(std::function<void()> pump)
{
    g_pump = std::move(pump);
}

bool HasWaitPump()
{
    return bool(g_pump);
}

void PumpWhileWaiting()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!g_pump || g_inside || !app || QThread::currentThread() != app->thread())
        return;
    g_inside = true;
    try {
        g_pump();
    } catch (...) {
        g_inside = false;
        throw;
    }
    g_inside = false;
}

bool InsideWaitPump()
{
    return g_inside;
}
