// Opening the connection from the settings file, the server date and the station code.
#include "data/TDMMain.h"
#include "util/Environment.h"
#include "util/Errors.h"
#include "util/IniFile.h"
#include "util/ProgramFolder.h"
#include <QFile>
#include <QFileInfo>

bool ConnectDatabase(TDMMain* dm, const QString& iniFileName, const QString& section)
{
    const QString path = ProgramFolder() + iniFileName;
    if (!QFileInfo::exists(path))
        return false;
    const IniFile ini(path);
    const QString server = ini.ReadString(section, QStringLiteral("Server"), QStringLiteral("."));
    dm->Close();
    const QString password = ini.ReadString(section, QStringLiteral("Pass"), QString());
    const QString database = ini.ReadString(section, QStringLiteral("DataBaseName"), QString());
    const QString user = ini.ReadString(section, QStringLiteral("User"), QStringLiteral("sa"));
    const QString type = ini.ReadString(section, QStringLiteral("Type"), QStringLiteral("WIN"));
    dm->OdbcDriver = ini.ReadString(section, QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS"));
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
    const QString path = GetTempFolder() + QStringLiteral("IpSt.txt");
    QFile f(path);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QByteArray line = f.readLine();
        return QString::fromUtf8(line).trimmed();
    }
    if (warn)
        warn(QStringLiteral("کاربر گرامي : ") + QLatin1Char('\r') + QStringLiteral("کد دستگاه شما مشخص نيست. لطفا با مدير سيستم تماس بگيريد."));
    return QStringLiteral("0");
}
