#include "provider/ProviderConfig.h"

#include "provider/ServiceRegistry.h"
#include "util/IniFile.h"
#include "util/ProgramFolder.h"

namespace {

QString readKey(const IniFile& ini, const char* key, const QString& def)
{
    const QString v = ini.ReadString("Provider", key, QString()).trimmed();
    return v.isEmpty() ? def : v;
}

}  // namespace

ProviderConfig::ProviderConfig() : SmsNamespace(kDefaultSmsNamespace), BoxNamespace(kDefaultBoxNamespace) {}

ProviderConfig ProviderConfig::Load()
{
    return LoadFrom(ProgramFolder() + "InitPrg.ini");
}

ProviderConfig ProviderConfig::LoadFrom(const QString& iniPath)
{
    const IniFile ini(iniPath);
    ProviderConfig c;
    c.Host = readKey(ini, "Host", c.Host);
    while (c.Host.endsWith('/'))
        c.Host.chop(1);
    c.SmsNamespace = readKey(ini, "SmsNamespace", c.SmsNamespace);
    c.BoxNamespace = readKey(ini, "BoxNamespace", c.BoxNamespace);
    return c;
}
