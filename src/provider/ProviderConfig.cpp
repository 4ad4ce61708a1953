#include "provider/ProviderConfig.h"

#include "util/IniFile.h"
#include "util/SettingsTable.h"

ProviderConfig::ProviderConfig()
    : Host(SettingOf(Setting::ProviderHost).defaultValue),
      SmsNamespace(SettingOf(Setting::ProviderSmsNamespace).defaultValue),
      BoxNamespace(SettingOf(Setting::ProviderBoxNamespace).defaultValue)
{
}

ProviderConfig ProviderConfig::Load()
{
    return LoadFrom(SettingsFilePath());
}

ProviderConfig ProviderConfig::LoadFrom(const QString& iniPath)
{
    const IniFile ini(iniPath);
    ProviderConfig c;
    c.Host = ReadSetting(ini, Setting::ProviderHost);
    while (c.Host.endsWith('/'))
        c.Host.chop(1);
    c.SmsNamespace = ReadSetting(ini, Setting::ProviderSmsNamespace);
    c.BoxNamespace = ReadSetting(ini, Setting::ProviderBoxNamespace);
    return c;
}
