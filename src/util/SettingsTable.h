#pragma once
// Every key of the settings file "InitPrg.ini" beside the executable: its section, its key and
// the value it takes when it is missing, in one table, with one reader. Qt Core only.
#include <QString>

#include <span>

class IniFile;

enum class Setting {
    DataBaseType,  // "WIN", "SQL" or "SQLITE"
    DataBaseServer,
    DataBaseName,
    DataBaseUser,
    DataBasePass,
    DataBaseOdbcDriver,
    QuorvaneAutoStart,  // "1" ticks the autostart switch
    QuorvaneReadSec,  // inbox interval in whole seconds
    ProviderHost,  // scheme://host[:port] of the four service descriptions
    ProviderSmsNamespace,  // SmsService2Soap, InboxServiceSoap, WebServiceSoap
    ProviderBoxNamespace,  // BoxServiceSoap
    UpdateInfoFileURL,  // the update information file
    UpdatePublicKey,  // the maker's Ed25519 public key, base64; blank: the built-in key
    LogLevel,  // "debug", "info", "warning" or "error": the lowest level the log writes
    RetryNeverReceivedAfterSec,  // the provider's "never received" is believed this long after the call
    RetryDelaysSec,  // comma-separated waits before a message the provider never received goes again
    RetryLimitHours,  // how long a message goes on being sent again before it ends failed
    RetryRestSec,  // the re-check's rest after an answer that settled nothing
};

struct SettingEntry {
    Setting id;
    const char* section;
    const char* key;
    const char* defaultValue;
    // Off: only a missing key (or section) takes the default; a key written empty reads empty.
    // On: a missing, empty or blank value takes the default, and a value is read trimmed.
    bool blankTakesDefault;
};

// The whole table, in the order of `Setting`.
std::span<const SettingEntry> SettingsTable();
const SettingEntry& SettingOf(Setting id);

// ProgramFolder() + "InitPrg.ini".
QString SettingsFilePath();

// The key's value in `ini`, or its default (see SettingEntry::blankTakesDefault).
QString ReadSetting(const IniFile& ini, Setting id);
// The same, from SettingsFilePath(); a missing file gives every default.
QString ReadSetting(Setting id);

// Writes the key in place (IniFile::WriteString); throws SettingsError when the file cannot be
// written.
void WriteSetting(IniFile& ini, Setting id, const QString& value);
