#pragma once
// Where the status server's answers come from: the gateway's figures (read at each answer) and
// the database's grouped counts, read on a thread of this source's own through its own
// read-only connection and kept for 5 seconds. Any thread may ask; none of them touches the
// database, and a read that takes long holds up only the answers that wait for it.
#include "status/StatusView.h"
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StatusSource {
public:
    static constexpr int kCacheMs = 5000;
    // How long an answer waits for a fresh read before it makes do with the last one.
    static constexpr int kWaitMs = 10000;

    // `read` runs on the source's thread; by default a StatusStore made there reads the last
    // kStatusDays days. The thread starts at once.
    explicit StatusSource(std::function<StoreFigures()> read = {});
    ~StatusSource();
    StatusSource(const StatusSource&) = delete;
    StatusSource& operator=(const StatusSource&) = delete;

    StatusView Current();

private:
    void run(std::function<StoreFigures()> read);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_wanted = false;
    qint64 m_reads = 0;  // reads done so far
    StoreFigures m_store;
    qint64 m_readAtMs = 0;  // steady clock, 0 before the first read
    std::thread m_thread;
};

// The gateway's version, as the build knows it.
QString GatewayVersion();
