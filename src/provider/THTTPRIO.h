#pragma once
// A SOAP channel: where the description of one provider service lies, which service and port of
// it the channel serves, and how its HTTP transport behaves. The main window owns four of them.
#include "provider/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <functional>

class ProviderCallError;

class THTTPRIO {
public:
    // Full URL of the service description (WSDL).
    QString WSDLLocation;
    QString Service;
    QString Port;
    // On: Content-Type "text/xml; charset=utf-8"; off: "text/xml". The body is UTF-8 either way.
    bool UseUTF8InHeader = false;

    // Transport. Proxy "host:port", or empty to follow the environment's proxy settings
    // (http_proxy, https_proxy, no_proxy) without credentials. UserName/Password are offered to
    // the proxy when it asks for HTTP authentication.
    QString Proxy;
    QString UserName;
    QString Password;
    // Milliseconds; 0 or less for none (libcurl's default for the connect limit). Connect bounds
    // the connection set-up, send each wait while the request goes out, receive each wait for
    // the next bytes of the answer (HttpRequest).
    int ConnectTimeout = 0;
    int SendTimeout = 0;
    int ReceiveTimeout = 0;

    static constexpr const char* UserAgent = "Tessaly SOAP client - SOAP 1.2";

    // Runs right before each call is sent; may look at or change the request. Empty by default.
    std::function<void(const QString& soapAction, QByteArray& request)> OnBeforeExecute;
    // Runs when a call of a binding over this channel has ended: with its error when it failed
    // (refused, time-out, HTTP or SOAP error, an answer that cannot be read), with nullptr when
    // the provider answered. Empty by default.
    std::function<void(const ProviderCallError* failure)> OnCallEnd;

    // Throws ProviderCallError unless WSDLLocation is an absolute http/https URL with a host.
    // Does not contact anyone.
    void CheckDescriptionAddress() const;

    // The endpoint of Service/Port. The first call (and the first after WSDLLocation, Service
    // or Port changed) fetches the description through the current transport settings.
    QString EndpointAddress();

    // POSTs one SOAP request to the endpoint with the given action (sent in double quotes) and
    // returns the HTTP answer, whatever its status. Throws ProviderCallError when the endpoint
    // cannot be found or the exchange gets no answer.
    HttpResponse Execute(const QString& soapAction, const QByteArray& request);

private:
    HttpRequest transportRequest(const QString& url) const;

    QString m_endpoint;
    QString m_endpointKey;  // WSDLLocation, Service and Port that m_endpoint was read for
};
