#pragma once
// One synchronous HTTP exchange through libcurl's easy interface.
#include <QByteArray>
#include <QList>
#include <QString>

struct HttpRequest {
    QString url;
    bool post = false;
    QByteArray body;
    QList<QByteArray> headers;  // complete header lines, "Name: value"
    QString userAgent;
    // Empty proxy: libcurl follows the environment (http_proxy, https_proxy, no_proxy) and
    // no credentials are offered. Otherwise "host:port", with credentials offered to the proxy
    // when it asks for them (and when a user name is given).
    QString proxy;
    QString proxyUser;
    QString proxyPassword;
    // Milliseconds, 0 or less for none (libcurl's default for the connect limit). Connect bounds
    // the connection set-up; send bounds each wait while the request goes out, receive each wait
    // for the next bytes of the answer: a call that stops moving ends after its phase's limit,
    // and an exchange whose answer keeps trickling after the three limits together.
    int connectTimeoutMs = 0;
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    // An answer body beyond this many bytes ends the exchange with an error that names the cap.
    qint64 maxAnswerBytes = kMaxAnswerBytes;

    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
};

// Performs the exchange; https always verifies the certificate and host. Any HTTP status comes
// back as an answer; no connection, a time-out, a broken transfer, an answer beyond the cap or
// a stop request of the program (StopRequested(), looked at about once a second) throws
// ProviderCallError whose text names the address (without user information) and the reason.
HttpResponse PerformHttp(const HttpRequest& request);

// The address as it may appear in messages: user information removed.
QString AddressForMessages(const QString& url);
