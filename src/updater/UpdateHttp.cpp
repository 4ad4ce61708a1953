/*
 * Wraps one reused libcurl easy handle in UpdateHttpSession. Get sets every option afresh, runs
 * the transfer, and handles redirect answers in its own loop, accepting only an http-to-https hop.
 * Both libcurl callbacks receive an Exchange, which carries the caller's callbacks, the cancel
 * flag and anything a callback threw. Exceptions cannot pass through libcurl, so onBody stores
 * them and aborts the transfer, and Get rethrows them after curl_easy_perform returns. GetWhole
 * builds a size-capped Sink on top of Get.
 */
#include "updater/UpdateHttp.h"

#include "provider/CurlDefaults.h"
#include "provider/HttpClient.h"

#include <QUrl>
#include <curl/curl.h>

#include <exception>

namespace {

// Get follows at most five redirects; a sixth throws Redirect.
constexpr int kMaxRedirects = 5;

// Lets unique_ptr free the header list with libcurl's own function.
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What one exchange needs inside libcurl's callbacks.
struct Exchange {
    CURL* curl = nullptr;
    const UpdateHttpSession::Started* started = nullptr;
    const UpdateHttpSession::Sink* sink = nullptr;
    const UpdateHttpSession::Progress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool startedCalled = false;
    bool dropBody = false;
    qint64 received = 0;
    std::exception_ptr failure;

    long status() const
    {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    QDateTime fileTime() const
    {
        // libcurl reports -1 when the server sent no time, and that becomes an invalid QDateTime.
        curl_off_t t = -1;
        curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &t);
        return t < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
    }
    void start()
    {
        // Runs once per exchange: at the first body piece, or from Get after an answer with no
        // body, so Started fires even for an empty 2xx file.
        if (startedCalled)
            return;
        startedCalled = true;
        const long code = status();
        // The status is known by the time the first body byte arrives. A 404 page or a redirect
        // page is swallowed here and never reaches the Sink.
        dropBody = code < 200 || code > 299;
        if (!dropBody && started && *started)
            (*started)(fileTime());
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* x = static_cast<Exchange*>(user);
    const size_t n = size * count;
    try {
        x->start();
        if (x->dropBody)
            return n;
        if (x->sink && *x->sink)
            (*x->sink)(data, static_cast<qsizetype>(n));
        x->received += static_cast<qint64>(n);
        if (x->progress && *x->progress)
            (*x->progress)(x->received);
        return n;
    } catch (...) {
        x->failure = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
}

// A nonzero return aborts the transfer, and libcurl calls this repeatedly while transferring, so
// setting the flag takes effect mid-download.
int onTransfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* x = static_cast<Exchange*>(user);
    return x->cancel && x->cancel->load() ? 1 : 0;
}

// Sorts libcurl's result into the caller's categories: name and connection failures, certificate
// trust, broken transfers, and everything else as Other.
HttpFailure failureOf(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return HttpFailure::HostUnreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return HttpFailure::Certificate;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM: return HttpFailure::ConnectionLost;
    default: return HttpFailure::Other;
    }
}

bool isRedirect(long status)
{
    // 300 and 304 are not treated as redirects; they return to the caller as a plain status.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

struct UpdateHttpSession::Impl {
    UpdateHttpOptions options;
    CURL* curl = nullptr;
    // libcurl does not copy the header list, so the list lives as long as the session.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    QByteArray caFile;
};

UpdateHttpSession::UpdateHttpSession(UpdateHttpOptions options) : d(std::make_unique<Impl>())
{
    EnsureCurlInitialised();
    d->options = std::move(options);
    d->caFile = d->options.caFile.toLocal8Bit();
    d->curl = curl_easy_init();
    if (!d->curl)
        throw UpdateHttpError(HttpFailure::Other, QStringLiteral("the HTTP client could not be initialised"));
    curl_slist* h = nullptr;
    h = curl_slist_append(h, "Cache-Control: no-cache");
    h = curl_slist_append(h, "Pragma: no-cache");
    h = curl_slist_append(h, "Connection: keep-alive");
    d->headers.reset(h);
}

UpdateHttpSession::~UpdateHttpSession()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
}

long UpdateHttpSession::Get(const QString& url, const Started& started, const Sink& sink, const Progress& progress,
    const std::atomic<bool>* cancel)
{
    CURL* c = d->curl;
    QString current = url;
    for (int hop = 0;; ++hop) {
        const QByteArray address = current.toUtf8();
        char errorText[CURL_ERROR_SIZE] = {0};
        Exchange x;
        x.curl = c;
        x.started = &started;
        x.sink = &sink;
        x.progress = &progress;
        x.cancel = cancel;

        // The handle keeps its connections between requests; every option is set again each time.
        curl_easy_reset(c);
        // The reset also cleared options that pointed at the previous hop's Exchange and error
        // buffer, which no longer exist.
        ApplyCurlDefaults(c, address.constData(), errorText);
        if (!d->caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, d->caFile.constData());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, d->headers.get());
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Tessaly-updater");
        curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(c, CURLOPT_FILETIME, 1L);
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onTransfer);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(d->options.connectTimeoutMs));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(d->options.stallSeconds));

        const CURLcode rc = curl_easy_perform(c);
        // A callback's exception takes precedence over rc, so GetWhole's size error is not
        // reported as a generic write failure.
        if (x.failure)
            std::rethrow_exception(x.failure);
        if (rc != CURLE_OK) {
            // With the flag set, whatever error libcurl reports is treated as the cancellation.
            if (cancel && cancel->load())
                throw UpdateHttpError(HttpFailure::Cancelled,
                    QStringLiteral("the download of %1 was cancelled").arg(AddressForMessages(current)));
            const QString reason =
                errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(rc));
            throw UpdateHttpError(
                failureOf(rc), QStringLiteral("GET of %1 failed: %2").arg(AddressForMessages(current), reason));
        }
        const long status = x.status();
        if (!isRedirect(status)) {
            // An answer without a body never reached onBody, so this call makes the Started
            // decision for it.
            x.start();
            return status;
        }
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        const QString target = location ? QString::fromUtf8(location) : QString();
        // Any other hop throws, including https to https and https to http.
        const bool upgrade = QUrl(current).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
            QUrl(target).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (!upgrade || hop >= kMaxRedirects)
            throw UpdateHttpError(HttpFailure::Redirect,
                QStringLiteral("%1 redirects to \"%2\"; only a redirect from http to https is followed")
                    .arg(AddressForMessages(current), AddressForMessages(target)));
        current = target;
    }
}

long UpdateHttpSession::GetWhole(const QString& url, QByteArray* body, qint64 maxBytes, const std::atomic<bool>* cancel)
{
    body->clear();
    // The limit is checked before appending. With maxBytes 4096 and 4000 bytes held, a 200-byte
    // piece throws, onBody aborts the transfer, and Get rethrows the error.
    const Sink sink = [&](const char* data, qsizetype size) {
        if (body->size() + size > maxBytes)
            throw UpdateHttpError(HttpFailure::Other,
                QStringLiteral("%1 is larger than %2 bytes").arg(AddressForMessages(url)).arg(maxBytes));
        body->append(data, size);
    };
    return Get(url, {}, sink, {}, cancel);
}
