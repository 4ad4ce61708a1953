#pragma once
// One process-wide pair of namespaces for the callers that still own their channels and obtain
// their bindings with Get*Soap(THTTPRIO&). ProviderSession does not use it: each session hands
// its own namespaces to its bindings. SmsService2Soap, InboxServiceSoap and WebServiceSoap share
// the SMS namespace; BoxServiceSoap has its own. Both start as the defaults of the settings table.
#include <QString>

void RegisterServiceNamespaces(const QString& smsNamespace, const QString& boxNamespace);
QString RegisteredSmsNamespace();
QString RegisteredBoxNamespace();
