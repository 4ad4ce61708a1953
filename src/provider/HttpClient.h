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
    int connectTimeoutMs = 0;  // 0 or less: libcurl's default
    int totalTimeoutMs = 0;  // 0 or less: no limit on the whole exchange
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
};

// Performs the exchange; https always verifies the certificate and host. Any HTTP status comes
// back as an answer; no connection, a time-out or a broken transfer throws ProviderCallError
// whose text names the address (without user information) and libcurl's reason.
HttpResponse PerformHttp(const HttpRequest& request);

// The address as it may appear in messages: user information removed.
QString AddressForMessages(const QString& url);
