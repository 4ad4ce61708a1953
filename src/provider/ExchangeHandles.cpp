/*
 * Lends each exchange a multi and easy handle pair from a thread-local free list. The constructor
 * takes the most recently returned pair, or makes a new one when the list is empty. The destructor
 * gives the pair back, and the list frees whatever it still holds when the thread ends.
 */
#include "provider/ExchangeHandles.h"

#include <utility>
#include <vector>

namespace {

using Pair = std::pair<CURLM*, CURL*>;

void release(const Pair& h)
{
    if (h.second)
        curl_easy_cleanup(h.second);
    if (h.first)
        curl_multi_cleanup(h.first);
}

// The free handles of one thread, released when the thread ends.
class FreeHandles {
public:
    FreeHandles() = default;
    FreeHandles(const FreeHandles&) = delete;
    FreeHandles& operator=(const FreeHandles&) = delete;
    ~FreeHandles()
    {
        for (const Pair& h : m_free)
            release(h);
    }
    Pair Take()
    {
        // If an init call fails, one half of the new pair is null. Usable reports this, and Give
        // then releases the pair instead of keeping it.
        if (m_free.empty())
            return {curl_multi_init(), curl_easy_init()};
        const Pair h = m_free.back();
        m_free.pop_back();
        return h;
    }
    void Give(const Pair& h)
    {
        if (!h.first || !h.second) {
            release(h);
            return;
        }
        curl_multi_remove_handle(h.first, h.second);  // still in it when the exchange ended by an exception
        curl_easy_reset(h.second);
        m_free.push_back(h);
    }

private:
    std::vector<Pair> m_free;
};

FreeHandles& threadHandles()
{
    // thread_local gives each thread its own list, so no locking is needed and a pair never moves
    // between threads.
    thread_local FreeHandles handles;
    return handles;
}

}  // namespace

ExchangeHandles::ExchangeHandles()
{
    const Pair h = threadHandles().Take();
    m_multi = h.first;
    m_easy = h.second;
}

ExchangeHandles::~ExchangeHandles()
{
    threadHandles().Give({m_multi, m_easy});
}
