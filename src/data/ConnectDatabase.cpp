/*
 * Opens the main connection module from a settings file: reads server, password, database, user,
 * type, ODBC driver and encryption from one section, closes the module, builds its connection text
 * and opens it. BuildConnectionString writes that text in ADO form, quoting every value with
 * AdoQuote so a value holding ';' or quotes stays one attribute, and picks Windows login, SQL
 * login or an embedded SQLite file by type. An unknown type gives an empty text, which the opening
 * step rejects, so ConnectDatabase returns false.
 */
#include "data/ConnectDatabase.h"
#include "data/DriverConnection.h"
#include "data/TDMMain.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"
#include <QDir>
#include <QFileInfo>

bool ConnectDatabase(TDMMain* dm, const QString& iniFileName, const QString& section)
{
    // A relative name is put directly after ProgramFolder().
    const QString path = QDir::isAbsolutePath(iniFileName) ? iniFileName : ProgramFolder() + iniFileName;
    if (!QFileInfo::exists(path))
        return false;
    // The settings file in effect is read as every setting is: the operator's own file first.
    const SettingsSources ini(path, path == SettingsFilePath() ? OperatorSettingsFilePath() : QString());
    // The keys and defaults of the settings table, read from the given section.
    const auto read = [&](Setting id) {
        const SettingEntry& e = SettingOf(id);
        return ini.ReadString(section, QLatin1String(e.key), QLatin1String(e.defaultValue));
    };
    const QString server = read(Setting::DataBaseServer);
    dm->Close();
    const QString password = read(Setting::DataBasePass);
    // The password is handed to Log::AddSecret as soon as it is read, before it goes into the
    // connection text.
    Log::AddSecret(password);
    const QString database = read(Setting::DataBaseName);
    const QString user = read(Setting::DataBaseUser);
    const QString type = read(Setting::DataBaseType);
    dm->OdbcDriver = read(Setting::DataBaseOdbcDriver);
    dm->Encryption = read(Setting::DataBaseEncryption);
    dm->ConnectionString = BuildConnectionString(server, type, user, password, database);
    try {
        dm->Open();
    } catch (const std::exception&) {
        return false;  // the reason stays in dm->LastConnectError
    }
    return true;
}

QString BuildConnectionString(
    const QString& serverValue, const QString& type, const QString& userValue, const QString& passwordValue,
    const QString& databaseValue)
{
    // Each value stays one attribute, whatever it holds.
    const QString server = AdoQuote(serverValue);
    const QString user = AdoQuote(userValue);
    const QString password = AdoQuote(passwordValue);
    const QString database = AdoQuote(databaseValue);
    // The type is matched without regard to case: "win", "Sql" and "SQLITE" all select a form.
    const QString t = type.toUpper();
    const QString sqlTail = QStringLiteral(";Initial Catalog=") + database + QStringLiteral(";Data Source=") + server +
        QStringLiteral(";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;") +
        QStringLiteral("Workstation ID=.") +
        QStringLiteral(";Use Encryption for Data=False;Tag with column collation when possible=False");
    if (t == QLatin1String("WIN"))
        return QStringLiteral(
                   "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=") +
            database + QStringLiteral(";Data Source=") + server;
    if (t == QLatin1String("SQL")) {
        // A password of only spaces counts as none: no Password attribute is written and Persist
        // Security Info is False.
        if (!passwordValue.trimmed().isEmpty())
            return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
                QStringLiteral(";Persist Security Info=True;User ID=") + user + sqlTail;
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=") + user + sqlTail;
    }
    if (t == QLatin1String("SQLITE"))
        return QStringLiteral("Provider=SQLITE;Data Source=") + database;
    return QString(QLatin1String(""));
}
