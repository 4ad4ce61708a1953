/*
 * Keeps the database figures fresh for the status server. A background thread waits for a request,
 * runs the read outside the lock, and publishes the result with a read count and a steady-clock
 * time. Current asks for a read when none exists or the last is at least kCacheMs old. It then
 * waits up to kWaitMs for the count to change and builds the view from whatever figures it has.
 */
#include "status/StatusSource.h"
#include "data/StatusStore.h"
#include <QDeadlineTimer>
#include <chrono>

namespace {
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}

QString GatewayVersion()
{
    return QStringLiteral(TESSALY_VERSION);
}

StatusSource::StatusSource(std::function<StoreFigures()> read)
{
    m_thread = std::thread([this, read = std::move(read)]() mutable { run(std::move(read)); });
}

StatusSource::~StatusSource()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StatusSource::run(std::function<StoreFigures()> read)
{
    // The connection is made, used and closed on this thread alone.
    std::unique_ptr<StatusStore> store;
    // The default store is made on this thread. The read lambda refers to it and is used only
    // until the store is reset after the loop.
    if (!read) {
        store = std::make_unique<StatusStore>();
        read = [&store] { return store->Read(kStatusDays); };
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stop || m_wanted; });
        if (m_stop)
            break;
        // Unlocked during the read, so callers of Current can time out while it runs.
        lock.unlock();
        StoreFigures figures = read();
        lock.lock();
        m_store = std::move(figures);
        m_readAtMs = steadyMs();
        ++m_reads;
        m_wanted = false;
        m_changed.notify_all();
    }
    lock.unlock();
    store.reset();
}

StatusView StatusSource::Current()
{
    StoreFigures store;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_readAtMs == 0 || steadyMs() - m_readAtMs >= kCacheMs) {
            const qint64 before = m_reads;
            m_wanted = true;
            m_changed.notify_all();
            // Waiting on the read count lets concurrent callers share one read. After a timeout
            // the older figures are used, or empty ones before the first read.
            m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_reads != before || m_stop; });
        }
        store = m_store;
    }
    return BuildStatusView(
        GatewayVersion(), QDateTime::currentDateTime(), Figures().Snapshot(), store, ReadProcessFigures());
}
