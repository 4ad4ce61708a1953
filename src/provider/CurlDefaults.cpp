/*
 * Process-wide libcurl set-up, run once, and the options every easy handle begins with.
 */
#include "provider/CurlDefaults.h"
#include <mutex>

void EnsureCurlInitialised()
{
    static std::once_flag once;
    // std::call_once makes a concurrent second caller wait until the first initialisation has
    // returned.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyCurlDefaults(CURL* curl, const char* url, char* errorText)
{
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
}
