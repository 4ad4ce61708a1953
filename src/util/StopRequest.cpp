/*
 * Keeps one process-wide atomic flag, lock-free so that a signal handler may set it; relaxed
 * ordering means the flag orders no other memory.
 */
#include "util/StopRequest.h"
#include <atomic>

namespace {
std::atomic<bool> g_stopRequested {false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal handler");
}

void RequestStop() noexcept
{
    g_stopRequested.store(true, std::memory_order_relaxed);
}

bool StopRequested() noexcept
{
    return g_stopRequested.load(std::memory_order_relaxed);
}

void WithdrawStopRequest() noexcept
{
    g_stopRequested.store(false, std::memory_order_relaxed);
}
