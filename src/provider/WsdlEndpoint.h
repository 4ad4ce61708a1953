#pragma once
// The endpoint address that a service description gives for one service and port.
#include <QByteArray>
#include <QString>

// Reads <service name=service>/<port name=port>/<soap:address location=...> of a WSDL 1.1
// document. Throws ProviderCallError when the document is unreadable (or carries a DTD), when
// the service, the port or its address is missing, or when the address is not an absolute
// http/https URL. `source` names the description in error texts.
QString FindSoapEndpoint(const QByteArray& wsdl, const QString& service, const QString& port, const QString& source);

// True for an absolute http or https URL with a host.
bool IsHttpUrl(const QString& url);
