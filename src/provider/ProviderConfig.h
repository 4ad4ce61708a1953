#pragma once
// Where the provider lives: section "Provider" of InitPrg.ini (keys and defaults in
// util/SettingsTable.h).
//   Host=http://127.0.0.1:8093            scheme://host[:port] of the four service descriptions
//   SmsNamespace=http://tempuri.org/      SmsService2Soap, InboxServiceSoap, WebServiceSoap
//   BoxNamespace=http://tempuri.org/BoxService/   BoxServiceSoap
// A missing or blank key takes its default. Host is taken as written, without trailing '/'.
// A malformed Host is not refused here: obtaining a binding on a channel built from it fails.
#include <QString>

struct ProviderConfig {
    QString Host;
    QString SmsNamespace;
    QString BoxNamespace;

    // The defaults.
    ProviderConfig();
    // Reads the settings as the programs do (SettingsSources: the operator's own file first in a
    // packaged install, then the settings file).
    static ProviderConfig Load();
    // Reads the one file `iniPath`.
    static ProviderConfig LoadFrom(const QString& iniPath);
};
