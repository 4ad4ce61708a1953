// The floor of the dispatch pass's provider calls: the same SendMessage calls the pass makes
// (groups of 100 sent in calls of 89 and 11 numbers, one envelope each), posted with libcurl alone
// on a fresh connection each, as the gateway posts them, to the provider simulator on 127.0.0.1.
// No SOAP coding, no Qt, no database: what the network exchange itself costs the gateway's
// process (the library's work and the kernel's: connect, send, wait, receive, close).
//
//   ninja -C build http_floor && build/bench/http_floor [messages]
#include "ProcessTimes.h"
#include "common/ProviderSim.h"
#include <curl/curl.h>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
size_t keepAnswer(char* data, size_t size, size_t count, void* answer)
{
    static_cast<std::string*>(answer)->append(data, size * count);
    return size * count;
}

// A SendMessage envelope for `size` numbers starting at `first`, as the box service reads it.
std::string envelope(int first, int size)
{
    std::string numbers, ids;
    for (int i = 0; i < size; ++i) {
        char phone[16];
        std::snprintf(phone, sizeof phone, "0912%07d", first + i);
        numbers += std::string("<string>") + phone + "</string>";
        ids += "<long>" + std::to_string(first + i) + "</long>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><SendMessage xmlns=\"http://tempuri.org/BoxService/\">"
           "<Username>bench</Username><Password>bench</Password><Number>3000</Number><Mobile>" +
        numbers + "</Mobile><Message>the school's notice</Message><Type>1</Type><CheckingMessageID>" + ids +
        "</CheckingMessageID></SendMessage></soap:Body></soap:Envelope>";
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    ProviderSim sim;
    const std::string url = "http://127.0.0.1:" + std::to_string(sim.Port()) + "/WebService/V8/BoxService.asmx";
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The envelopes are made before the clock starts: only the exchanges are timed.
    std::vector<std::string> bodies;
    for (int first = 1; first <= count;) {
        const int groupEnd = std::min(count, ((first - 1) / 100 + 1) * 100);
        const int size = std::min(89, groupEnd - first + 1);
        bodies.push_back(envelope(first, size));
        first += size;
    }

    const double cpuBefore = OwnCpuSeconds();
    const double userBefore = OwnUserSeconds();
    const auto start = std::chrono::steady_clock::now();
    int answered = 0;
    size_t answerBytes = 0;
    for (const std::string& body : bodies) {
        CURL* c = curl_easy_init();
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
        headers = curl_slist_append(headers, "SOAPAction: \"http://tempuri.org/BoxService/SendMessage\"");
        headers = curl_slist_append(headers, "Expect:");
        std::string answer;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keepAnswer);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        long status = 0;
        if (curl_easy_perform(c) == CURLE_OK && curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
            status == 200)
            ++answered;
        answerBytes += answer.size();
        curl_slist_free_all(headers);
        curl_easy_cleanup(c);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = OwnCpuSeconds() - cpuBefore;
    const double system = cpu - (OwnUserSeconds() - userBefore);

    size_t requestBytes = 0;
    for (const std::string& body : bodies)
        requestBytes += body.size();
    std::printf("messages                  %d in %zu calls (%zu answered with HTTP 200)\n", count, bodies.size(),
        size_t(answered));
    std::printf("bytes                     %zu sent, %zu received (bodies)\n", requestBytes, answerBytes);
    std::printf("time                      %.3f s\n", seconds);
    std::printf("CPU                       %.3f s (%.0f messages per CPU second)\n", cpu, cpu > 0 ? count / cpu : 0.0);
    std::printf("  of which system         %.3f s\n", system);
    return answered == int(bodies.size()) ? 0 : 1;
}
