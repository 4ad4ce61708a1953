#pragma once
// The namespaces under which the provider's services are registered, once, at program start
// (before any channel is used). SmsService2Soap, InboxServiceSoap and WebServiceSoap share one
// namespace; BoxServiceSoap has its own. The SOAPAction of an operation is its service's
// namespace immediately followed by the operation name.
#include <QString>

inline constexpr const char* kDefaultSmsNamespace = "http://tempuri.org/";
inline constexpr const char* kDefaultBoxNamespace = "http://tempuri.org/BoxService/";

void RegisterServiceNamespaces(const QString& smsNamespace, const QString& boxNamespace);
QString RegisteredSmsNamespace();
QString RegisteredBoxNamespace();
