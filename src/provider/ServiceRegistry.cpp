/*
 * Holds the process-wide SMS and box namespaces in two file-level strings and builds bindings from
 * them for callers that own their channels. Each Get* function reads the current value when it is
 * called, and the binding stores its own copy. A binding made before RegisterServiceNamespaces
 * therefore keeps the old namespace.
 */
#include "provider/ServiceRegistry.h"

#include "provider/BoxServiceSoap.h"
#include "provider/InboxServiceSoap.h"
#include "provider/SmsService2Soap.h"
#include "provider/WebServiceSoap.h"
#include "util/SettingsTable.h"

namespace {
QString g_smsNamespace = SettingOf(Setting::ProviderSmsNamespace).defaultValue;
QString g_boxNamespace = SettingOf(Setting::ProviderBoxNamespace).defaultValue;
}  // namespace

void RegisterServiceNamespaces(const QString& smsNamespace, const QString& boxNamespace)
{
    g_smsNamespace = smsNamespace;
    g_boxNamespace = boxNamespace;
}

QString RegisteredSmsNamespace()
{
    return g_smsNamespace;
}

QString RegisteredBoxNamespace()
{
    return g_boxNamespace;
}

SmsService2Soap GetSmsService2Soap(THTTPRIO& rio)
{
    return SmsService2Soap(rio, g_smsNamespace);
}

BoxServiceSoap GetBoxServiceSoap(THTTPRIO& rio)
{
    return BoxServiceSoap(rio, g_boxNamespace);
}

InboxServiceSoap GetInboxServiceSoap(THTTPRIO& rio)
{
    return InboxServiceSoap(rio, g_smsNamespace);
}

WebServiceSoap GetWebServiceSoap(THTTPRIO& rio)
{
    return WebServiceSoap(rio, g_smsNamespace);
}
