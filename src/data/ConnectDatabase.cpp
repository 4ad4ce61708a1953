// Opening the connection from the settings file, the server date and the station code.
#include "data/TDMMain.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

bool ConnectDatabase(TDMMain* dm, const QString& iniFileName, const QString& section)
{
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

QDateTime GetServerDate(TDMMain* dm, TStatement* QrDate)
{
    Q_UNUSED(dm);
    QrDate->Close();
    QrDate->Open();
    return QrDate->FieldByName(QStringLiteral("DateServer")).AsDateTime();
}

QString ReadStationCode(const std::function<void(const QString&)>& warn)
{
    QFile f(Paths::StationAddressFile());
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QByteArray line = f.readLine();
        return QString::fromUtf8(line).trimmed();
    }
    if (warn)
        warn(QStringLiteral("کاربر گرامي : ") + QLatin1Char('\r') +
            QStringLiteral("کد دستگاه شما مشخص نيست. لطفا با مدير سيستم تماس بگيريد."));
    return QStringLiteral("0");
}
