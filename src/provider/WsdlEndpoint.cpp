/*
 * Checks URLs and reads a SOAP endpoint out of a WSDL document. FindSoapEndpoint parses the
 * description with ReadXmlTree and requires a root named definitions. It then walks the root's
 * service children and their port children by name attribute, returning the trimmed location
 * attribute of the matching port's address child.
 */
#include "provider/WsdlEndpoint.h"

#include "provider/soap/SoapCodec.h"
#include "util/Errors.h"

#include <QUrl>

bool IsHttpUrl(const QString& url)
{
    // StrictMode makes QUrl reject malformed input instead of correcting it, and isValid covers a
    // failed parse.
    const QUrl u(url, QUrl::StrictMode);
    // The scheme is compared in lower case, so "HTTPS" counts as https.
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == "http" || scheme == "https") && !u.host().isEmpty();
}

QString FindSoapEndpoint(const QByteArray& wsdl, const QString& service, const QString& port, const QString& source)
{
    SoapNode root;
    try {
        root = ReadXmlTree(wsdl);
    } catch (const ProviderCallError& e) {
        throw ProviderCallError(QString("service description %1: %2").arg(source, e.text()), ProviderCallError::Reason::Answer);
    }
    if (root.name != "definitions")
        throw ProviderCallError(
            QString("service description %1 is not a WSDL document (root element '%2')").arg(source, root.name));
    // Only the first service with a matching name is searched. If it lacks the port, the error is
    // thrown without looking at any later service of the same name.
    for (const SoapNode& s : root.children) {
        if (s.name != "service" || s.Attribute("name") != service)
            continue;
        for (const SoapNode& p : s.children) {
            if (p.name != "port" || p.Attribute("name") != port)
                continue;
            const SoapNode* address = p.Child("address");
            // Surrounding white space is dropped from the location. A missing address element and
            // an empty location both give the "has no address" error.
            const QString location = address ? address->Attribute("location").trimmed() : QString();
            if (location.isEmpty())
                throw ProviderCallError(
                    QString("service description %1: port %2 of service %3 has no address").arg(source, port, service));
            // At most the first 200 characters of a rejected address go into the message.
            if (!IsHttpUrl(location))
                throw ProviderCallError(
                    QString("service description %1: the address '%2' of port %3 is not an http or https URL")
                        .arg(source, location.left(200), port));
            return location;
        }
        throw ProviderCallError(
            QString("service description %1: service %2 has no port %3").arg(source, service, port));
    }
    throw ProviderCallError(QString("service description %1 has no service %2").arg(source, service));
}
