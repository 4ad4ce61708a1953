/*
 * Implements a channel's two steps of HTTP use. EndpointAddress fetches the service description
 * and caches the endpoint it names, and Execute posts a SOAP request to that endpoint. Both build
 * their requests through transportRequest, so the description fetch and the call share one proxy,
 * one set of credentials and one set of time-outs.
 */
#include "provider/THTTPRIO.h"

#include "provider/WsdlEndpoint.h"
#include "util/Errors.h"

void THTTPRIO::CheckDescriptionAddress() const
{
    if (!IsHttpUrl(WSDLLocation))
        throw ProviderCallError(
            QString("the service description address '%1' of %2 is not an http or https URL with a host")
                .arg(AddressForMessages(WSDLLocation), Port));
}

HttpRequest THTTPRIO::transportRequest(const QString& url) const
{
    HttpRequest r;
    r.url = url;
    r.userAgent = UserAgent;
    r.proxy = Proxy;
    // Credentials are passed only together with a proxy. With an empty Proxy, UserName and
    // Password are left out even when they are set.
    if (!Proxy.isEmpty()) {
        r.proxyUser = UserName;
        r.proxyPassword = Password;
    }
    r.connectTimeoutMs = ConnectTimeout;
    r.sendTimeoutMs = SendTimeout;
    r.receiveTimeoutMs = ReceiveTimeout;
    return r;
}

QString THTTPRIO::EndpointAddress()
{
    // The three fields are joined with newlines; for example, a change of Port alone changes the
    // key and forces a new fetch.
    const QString key = WSDLLocation + '\n' + Service + '\n' + Port;
    // An empty cached endpoint never counts as a hit. FindSoapEndpoint only returns non-empty
    // addresses, so an empty one means nothing has been fetched yet.
    if (!m_endpoint.isEmpty() && key == m_endpointKey)
        return m_endpoint;
    CheckDescriptionAddress();
    const HttpResponse answer = PerformHttp(transportRequest(WSDLLocation));
    const QString source = AddressForMessages(WSDLLocation);
    if (answer.status != 200)
        throw ProviderCallError(QString("service description %1 answered HTTP %2").arg(source).arg(answer.status),
            ProviderCallError::Reason::Http);
    m_endpoint = FindSoapEndpoint(answer.body, Service, Port, source);
    // The key is stored only after FindSoapEndpoint has succeeded. A failed fetch therefore leaves
    // the old key in place, and the next call tries again.
    m_endpointKey = key;
    return m_endpoint;
}

HttpResponse THTTPRIO::Execute(const QString& soapAction, const QByteArray& request)
{
    // The endpoint is resolved before the hook runs, so a description failure throws before
    // OnBeforeExecute sees the request.
    const QString endpoint = EndpointAddress();
    // Copied so that the hook edits this request body and not the caller's buffer.
    QByteArray body = request;
    if (OnBeforeExecute)
        OnBeforeExecute(soapAction, body);
    HttpRequest r = transportRequest(endpoint);
    r.post = true;
    r.body = body;
    r.headers.append(
        UseUTF8InHeader ? QByteArray("Content-Type: text/xml; charset=utf-8") : QByteArray("Content-Type: text/xml"));
    // The action is wrapped in double quotes; action A is sent as the header SOAPAction: "A".
    r.headers.append("SOAPAction: \"" + soapAction.toUtf8() + "\"");
    return PerformHttp(r);
}
