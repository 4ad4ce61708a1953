#pragma once
// Every key of the settings file "InitPrg.ini" (beside the executable in a build; where
// util/Paths.h says in a packaged install): its section, its key and the value it takes when it
// is missing, in one table, with one reader. Qt Core only.
#include "util/IniFile.h"

#include <QString>

#include <span>

enum class Setting {
    DataBaseType,  // "WIN", "SQL" or "SQLITE"
    DataBaseServer,
    DataBaseName,
    DataBaseUser,
    DataBasePass,
    DataBaseOdbcDriver,
    DataBaseEncryption,  // the SQL Server login's TLS: "request", "require" or "off"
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
    LeaseSec,  // how long the database's lease holds without a renewal
    StatusListen,  // address:port of the status server; blank: no status server
    StatusToken,  // the bearer token the status server asks for (then over TLS only)
    StatusCertificate,  // the status server's TLS certificate (PEM), relative to the settings file's folder
    StatusKey,  // its private key (PEM)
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

// The settings file: Paths::SettingsFile() (InitPrg.ini of the program folder in a build).
QString SettingsFilePath();
// The operator's own settings file of a packaged install (Paths::OperatorSettingsFile());
// empty otherwise.
QString OperatorSettingsFilePath();
// Where the window saves the operator's settings: the settings file; in a packaged install
// whose settings file this user cannot replace, the operator's own file instead (its folder
// is made when missing).
QString SettingsFileForSaving();

// The key's value in `ini`, or its default (see SettingEntry::blankTakesDefault).
QString ReadSetting(const IniFile& ini, Setting id);
// The same, as the programs read it (SettingsSources); missing files give every default.
QString ReadSetting(Setting id);

// The settings as the programs read them: the operator's own file first, for the keys it
// holds (a key written there wins, even empty), then the settings file.
class SettingsSources {
public:
    // SettingsFilePath() and OperatorSettingsFilePath().
    SettingsSources();
    // `settingsFile` alone (no operator's file) or both; a missing file holds no key.
    explicit SettingsSources(const QString& settingsFile, const QString& operatorFile = QString());
    QString Read(Setting id) const;
    // Any key of any section, `def` when neither file holds it.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;

private:
    const IniFile& holding(const QString& section, const QString& key) const;
    IniFile m_settings;
    IniFile m_operator;
};

// Writes the key in place (IniFile::WriteString); throws SettingsError when the file cannot be
// written.
void WriteSetting(IniFile& ini, Setting id, const QString& value);
