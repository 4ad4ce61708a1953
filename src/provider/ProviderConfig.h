#pragma once
// Where the provider lives: section "Provider" of InitPrg.ini.
//   Host=http://127.0.0.1:8093            scheme://host[:port] of the four service descriptions
//   SmsNamespace=http://tempuri.org/      SmsService2Soap, InboxServiceSoap, WebServiceSoap
//   BoxNamespace=http://tempuri.org/BoxService/   BoxServiceSoap
// A missing or empty key takes its default. Host is taken as written, without trailing '/'.
// A malformed Host is not refused here: obtaining a binding on a channel built from it fails.
#include <QString>

struct ProviderConfig {
    static constexpr const char* kDefaultHost = "http://127.0.0.1:8093";

    QString Host = kDefaultHost;
    QString SmsNamespace;  // defaults from ServiceRegistry.h
    QString BoxNamespace;

    ProviderConfig();
    // Reads ProgramFolder() + "InitPrg.ini".
    static ProviderConfig Load();
    static ProviderConfig LoadFrom(const QString& iniPath);
};
