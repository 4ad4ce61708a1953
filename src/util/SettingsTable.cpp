/*
 * Holds the table of every setting's section, key, default and blank rule, indexed by the Setting
 * enum. Settings are read from the settings file, with the operator's file overriding it key by
 * key: SettingsSources keeps both files, holding picks the operator file for any key it has, and
 * ReadSetting applies the entry's default. SettingsFileForSaving picks the shared file when this
 * user can replace it, else the operator's file.
 */
#include "util/SettingsTable.h"

#include "util/IniFile.h"
#include "util/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A row's position must equal its enum value, because SettingOf indexes by it; the last field says
// whether a blank value takes the default.
constexpr std::array<SettingEntry, 24> kTable = {{
    {Setting::DataBaseType, "DataBase", "Type", "WIN", false},
    {Setting::DataBaseServer, "DataBase", "Server", ".", false},
    {Setting::DataBaseName, "DataBase", "DataBaseName", "", false},
    {Setting::DataBaseUser, "DataBase", "User", "sa", false},
    {Setting::DataBasePass, "DataBase", "Pass", "", false},
    {Setting::DataBaseOdbcDriver, "DataBase", "OdbcDriver", "FreeTDS", false},
    {Setting::DataBaseEncryption, "DataBase", "Encryption", "request", true},
    {Setting::QuorvaneAutoStart, "Quorvane", "AutoStart", "1", false},
    {Setting::QuorvaneReadSec, "Quorvane", "ReadSec", "60", false},
    {Setting::ProviderHost, "Provider", "Host", "http://127.0.0.1:8093", true},
    {Setting::ProviderSmsNamespace, "Provider", "SmsNamespace", "http://tempuri.org/", true},
    {Setting::ProviderBoxNamespace, "Provider", "BoxNamespace", "http://tempuri.org/BoxService/", true},
    {Setting::UpdateInfoFileURL, "Update", "InfoFileURL", "", false},
    {Setting::UpdatePublicKey, "Update", "PublicKey", "", true},
    {Setting::LogLevel, "Log", "Level", "info", true},
    {Setting::RetryNeverReceivedAfterSec, "Retry", "NeverReceivedAfterSec", "180", true},
    {Setting::RetryDelaysSec, "Retry", "DelaysSec", "60,120,300,600,1800", true},
    {Setting::RetryLimitHours, "Retry", "LimitHours", "24", true},
    {Setting::RetryRestSec, "Retry", "RestSec", "180", true},
    {Setting::LeaseSec, "Lease", "LeaseSec", "30", true},
    {Setting::StatusListen, "Status", "Listen", "", true},
    {Setting::StatusToken, "Status", "Token", "", true},
    {Setting::StatusCertificate, "Status", "Certificate", "", true},
    {Setting::StatusKey, "Status", "Key", "", true},
}};

constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < kTable.size(); ++i)
        if (kTable[i].id != static_cast<Setting>(i))
            return false;
    return true;
}
// Stops the build when a row's id does not match its index.
static_assert(inEnumOrder(), "the settings table lists every Setting once, in enum order");

// This user may replace the file (IniFile writes a new file and renames it over the old one):
// the file, when it exists, and its folder are writable by the effective user.
bool canReplace(const QString& path)
{
    const auto writable = [](const QString& p, int mode) {
        // AT_EACCESS checks with the effective user and group, the same identity the later rename
        // acts as.
        return ::faccessat(AT_FDCWD, QFile::encodeName(p).constData(), mode, AT_EACCESS) == 0;
    };
    const QFileInfo file(path);
    if (file.exists() && !writable(path, W_OK))
        return false;
    // Creating and renaming the new file needs write and search permission on the folder; a file
    // that does not exist yet is judged by its folder alone.
    return writable(file.absolutePath(), W_OK | X_OK);
}

}  // namespace

std::span<const SettingEntry> SettingsTable()
{
    return kTable;
}

const SettingEntry& SettingOf(Setting id)
{
    // at() throws std::out_of_range for an id beyond the table instead of reading past it.
    return kTable.at(static_cast<size_t>(id));
}

QString SettingsFilePath()
{
    return Paths::SettingsFile();
}

QString OperatorSettingsFilePath()
{
    return Paths::OperatorSettingsFile();
}

QString SettingsFileForSaving()
{
    const QString settings = SettingsFilePath();
    const QString own = OperatorSettingsFilePath();
    // With no operator file (a build layout, or after LeaveOutOperatorFiles) the shared file is
    // returned even when it cannot be replaced.
    if (own.isEmpty() || canReplace(settings))
        return settings;
    // Creates the operator's folder first, since a fresh account may not have it yet.
    QDir().mkpath(QFileInfo(own).absolutePath());
    return own;
}

QString ReadSetting(const IniFile& ini, Setting id)
{
    const SettingEntry& e = SettingOf(id);
    const QString def = QString::fromUtf8(e.defaultValue);
    if (!e.blankTakesDefault)
        return ini.ReadString(e.section, e.key, def);
    const QString v = ini.ReadString(e.section, e.key, QString()).trimmed();
    // A value of only spaces also falls back here: Log Level set to "  " reads "info".
    return v.isEmpty() ? def : v;
}

QString ReadSetting(Setting id)
{
    // Builds new sources on every call, so many reads in a row are better served by one
    // SettingsSources.
    return SettingsSources().Read(id);
}

SettingsSources::SettingsSources() : SettingsSources(SettingsFilePath(), OperatorSettingsFilePath()) { }

SettingsSources::SettingsSources(const QString& settingsFile, const QString& operatorFile)
    : m_settings(settingsFile), m_operator(operatorFile)
{
}

const IniFile& SettingsSources::holding(const QString& section, const QString& key) const
{
    // The choice is made per key, so the operator file may supply one key of a section while the
    // settings file supplies the rest.
    return m_operator.HasKey(section, key) ? m_operator : m_settings;
}

QString SettingsSources::Read(Setting id) const
{
    const SettingEntry& e = SettingOf(id);
    return ReadSetting(holding(QLatin1String(e.section), QLatin1String(e.key)), id);
}

QString SettingsSources::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return holding(section, key).ReadString(section, key, def);
}

void WriteSetting(IniFile& ini, Setting id, const QString& value)
{
    const SettingEntry& e = SettingOf(id);
    // Writes only into the file given; the caller chooses which one, for example through
    // SettingsFileForSaving.
    ini.WriteString(e.section, e.key, value);
}
