#include "provider/HttpClient.h"

#include "provider/CurlDefaults.h"
#include "provider/ExchangeHandles.h"
#include "util/Errors.h"
#include "util/StopRequest.h"
#include "util/WaitPump.h"

#include <QElapsedTimer>
#include <QUrl>
#include <curl/curl.h>

#include <memory>

namespace {

// What the callbacks of one exchange share: the answer so far, the limits, and why the
// exchange was ended from a callback.
struct Exchange {
    CURL* curl;
    const HttpRequest& request;
    HttpResponse& response;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceMove;  // since the last byte went out or came in
    curl_off_t sent = 0;
    curl_off_t received = 0;
    QString abortReason;
    ProviderCallError::Reason abortKind = ProviderCallError::Reason::Other;
};

size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    auto* x = static_cast<Exchange*>(user);
    const qint64 bytes = qint64(size * count);
    if (x->request.maxAnswerBytes > 0 && x->response.body.size() + bytes > x->request.maxAnswerBytes) {
        x->abortKind = ProviderCallError::Reason::Answer;
        x->abortReason = QString("the answer exceeds the cap of %1 MiB (%2 bytes)")
                             .arg(x->request.maxAnswerBytes / (1024 * 1024))
                             .arg(x->request.maxAnswerBytes);
        return 0;
    }
    x->response.body.append(data, qsizetype(bytes));
    return size * count;
}

qint64 positive(int ms)
{
    return ms > 0 ? ms : 0;
}

// Called by libcurl while the exchange runs (at least about once a second, also while nothing
// moves): a stop request, a phase without progress beyond its limit, or an exchange longer than
// its limits together ends it.
int watchExchange(void* user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* x = static_cast<Exchange*>(user);
    if (StopRequested()) {
        x->abortReason = QStringLiteral("the program is stopping; the call was abandoned");
        return 1;
    }
    // The connection set-up has libcurl's own limit; the send and receive limits count from
    // its end.
    curl_off_t connectedAfter = 0;
    curl_easy_getinfo(x->curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
    if (connectedAfter <= 0 || dlnow != x->received || ulnow != x->sent) {
        x->received = dlnow;
        x->sent = ulnow;
        x->sinceMove.restart();
        return 0;
    }
    const HttpRequest& r = x->request;
    const bool sending = dlnow == 0 && ulnow < ultotal;
    const int phaseLimit = sending ? r.sendTimeoutMs : r.receiveTimeoutMs;
    const qint64 still = x->sinceMove.elapsed();
    if (phaseLimit > 0 && still > phaseLimit) {
        x->abortKind = ProviderCallError::Reason::TimeOut;
        x->abortReason = QString("timed out: nothing %1 for %2 ms (the %3 time-out is %4 ms)")
                             .arg(sending ? "sent" : "received")
                             .arg(still)
                             .arg(sending ? "send" : "receive")
                             .arg(phaseLimit);
        return 1;
    }
    // Bytes that keep trickling in: no exchange outlasts its three limits together.
    const qint64 whole = positive(r.connectTimeoutMs) + positive(r.sendTimeoutMs) + positive(r.receiveTimeoutMs);
    if (r.sendTimeoutMs > 0 && r.receiveTimeoutMs > 0 && x->sinceStart.elapsed() > whole) {
        x->abortKind = ProviderCallError::Reason::TimeOut;
        x->abortReason =
            QString("timed out: the exchange took more than %1 ms (its connect, send and receive time-outs together)")
                .arg(whole);
        return 1;
    }
    return 0;
}

// The kind of a transfer that libcurl ended with an error.
ProviderCallError::Reason reasonOf(CURLcode rc)
{
    using R = ProviderCallError::Reason;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return R::HostNotFound;
    case CURLE_COULDNT_CONNECT: return R::Refused;
    case CURLE_OPERATION_TIMEDOUT: return R::TimeOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE: return R::Tls;
    default: return R::Other;
    }
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A call that has lasted this long lets the window answer its operator between its waits.
constexpr int kPumpAfterMs = 200;
constexpr int kPumpEveryMs = 50;

// Runs the exchange to its end. Between waits for the network, the stop request ends it at
// once, and a call that lasts runs the program's wait pump, so the operator can still reach the
// exit menu while a provider never answers.
CURLcode runExchange(CURLM* m, CURL* c, Exchange& exchange)
{
    if (curl_multi_add_handle(m, c) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(m, &running);
        if (mc == CURLM_OK && running == 0) {
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(m, &queued))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c)
                    result = msg->data.result;
            break;
        }
        if (mc == CURLM_OK && StopRequested()) {
            exchange.abortReason = QStringLiteral("the program is stopping; the call was abandoned");
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        const bool pump = HasWaitPump() && exchange.sinceStart.elapsed() >= kPumpAfterMs;
        if (mc == CURLM_OK)
            mc = curl_multi_poll(m, nullptr, 0, pump ? kPumpEveryMs : 1000, nullptr);
        if (mc != CURLM_OK) {
            exchange.abortReason = QString::fromUtf8(curl_multi_strerror(mc));
            result = CURLE_RECV_ERROR;
            break;
        }
        if (pump)
            PumpWhileWaiting();
    }
    curl_multi_remove_handle(m, c);
    return result;
}

}  // namespace

QString AddressForMessages(const QString& url)
{
    const QUrl u(url);
    return u.isValid() ? u.toString(QUrl::RemoveUserInfo) : url.left(200);
}

HttpResponse PerformHttp(const HttpRequest& request)
{
    EnsureCurlInitialised();
    const ExchangeHandles handles;
    if (!handles.Usable())
        throw ProviderCallError("the HTTP client could not be initialised");
    CURL* c = handles.Easy();

    const QByteArray url = request.url.toUtf8();
    const QByteArray agent = request.userAgent.toUtf8();
    const QByteArray proxy = request.proxy.toUtf8();
    const QByteArray proxyUser = request.proxyUser.toUtf8();
    const QByteArray proxyPassword = request.proxyPassword.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {0};
    HttpResponse response;

    curl_slist* rawHeaders = nullptr;
    for (const QByteArray& h : request.headers)
        rawHeaders = curl_slist_append(rawHeaders, h.constData());
    rawHeaders = curl_slist_append(rawHeaders, "Expect:");
    std::unique_ptr<curl_slist, SlistDeleter> headers(rawHeaders);

    ApplyCurlDefaults(c, url.constData(), errorText);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Every exchange on a connection of its own, closed when it ends (only the handles are kept).
    // On a kept connection that the server drops after reading the request, libcurl sends the
    // request again on a new one: a SendMessage sent twice is an SMS sent twice.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Names resolved for each exchange, as with handles of its own.
    curl_easy_setopt(c, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    Exchange exchange {c, request, response, {}, {}, 0, 0, {}};
    exchange.sinceStart.start();
    exchange.sinceMove.start();
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchExchange);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &exchange);
    if (request.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    if (!request.proxy.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        if (!request.proxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        }
    }
    if (request.connectTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    if (StopRequested())
        throw ProviderCallError(QString("HTTP %1 %2 not started: the program is stopping")
                                    .arg(request.post ? "POST to" : "GET of", AddressForMessages(request.url)));

    const CURLcode rc = runExchange(handles.Multi(), c, exchange);
    if (rc != CURLE_OK) {
        const QString reason = !exchange.abortReason.isEmpty() ? exchange.abortReason
            : errorText[0]                                     ? QString::fromUtf8(errorText)
                                                               : QString::fromUtf8(curl_easy_strerror(rc));
        throw ProviderCallError(QString("HTTP %1 %2 failed: %3")
                                    .arg(request.post ? "POST to" : "GET of", AddressForMessages(request.url), reason),
            !exchange.abortReason.isEmpty() ? exchange.abortKind : reasonOf(rc));
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}
