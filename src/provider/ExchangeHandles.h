#pragma once
// libcurl's handles for one HTTP exchange, kept by the thread between its exchanges: a new multi
// handle costs a socket pair, a new easy handle a large allocation. Only the handles are kept:
// their options are cleared when an exchange ends, and whether a connection may outlive an
// exchange is the exchange's own setting (PerformHttp never lets one).
#include <curl/curl.h>

class ExchangeHandles {
public:
    // The thread's free handles, or new ones when it has none: a call that starts while another
    // of the same thread still runs (a call made from the wait pump) gets handles of its own.
    ExchangeHandles();
    // Back to the thread, out of the multi handle and with every option cleared.
    ~ExchangeHandles();
    ExchangeHandles(const ExchangeHandles&) = delete;
    ExchangeHandles& operator=(const ExchangeHandles&) = delete;

    // False when libcurl could not make a handle.
    bool Usable() const { return m_multi && m_easy; }
    CURLM* Multi() const { return m_multi; }
    CURL* Easy() const { return m_easy; }

private:
    CURLM* m_multi = nullptr;
    CURL* m_easy = nullptr;
};
