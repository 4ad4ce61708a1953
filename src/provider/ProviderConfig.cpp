/*
 * Builds the provider settings. The constructor takes each key's default from the settings table,
 * and readFrom overwrites them from a SettingsSources, which both Load and LoadFrom use.
 */
#include "provider/ProviderConfig.h"

#include "util/SettingsTable.h"

ProviderConfig::ProviderConfig()
    : Host(SettingOf(Setting::ProviderHost).defaultValue),
      SmsNamespace(SettingOf(Setting::ProviderSmsNamespace).defaultValue),
      BoxNamespace(SettingOf(Setting::ProviderBoxNamespace).defaultValue)
{
}

namespace {
ProviderConfig readFrom(const SettingsSources& settings)
{
    ProviderConfig c;
    c.Host = settings.Read(Setting::ProviderHost);
    while (c.Host.endsWith('/'))
        c.Host.chop(1);
    c.SmsNamespace = settings.Read(Setting::ProviderSmsNamespace);
    c.BoxNamespace = settings.Read(Setting::ProviderBoxNamespace);
    return c;
}
}

ProviderConfig ProviderConfig::Load()
{
    return readFrom(SettingsSources());
}

ProviderConfig ProviderConfig::LoadFrom(const QString& iniPath)
{
    return readFrom(SettingsSources(iniPath));
}
