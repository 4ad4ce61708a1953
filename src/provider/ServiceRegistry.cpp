#include "provider/ServiceRegistry.h"

namespace {
QString g_smsNamespace = kDefaultSmsNamespace;
QString g_boxNamespace = kDefaultBoxNamespace;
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
