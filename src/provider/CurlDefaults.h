#pragma once
// What every libcurl exchange of the program starts from: the provider's calls and the
// updater's downloads alike.
#include <curl/curl.h>

// libcurl's global state, set up once for the whole process (safe from any thread).
void EnsureCurlInitialised();

// Sets `url` and the program's safe defaults on an easy handle: http and https only, the TLS
// certificate and host name verified, no redirect followed by libcurl (a caller that follows
// one checks it itself), no signals (time-outs without SIGALRM, safe on a worker thread), and
// libcurl's own text for a failure into `errorText` (CURL_ERROR_SIZE bytes that outlive the
// exchange).
void ApplyCurlDefaults(CURL* curl, const char* url, char* errorText);
