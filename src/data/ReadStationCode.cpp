#include "data/ReadStationCode.h"
#include "util/Paths.h"
#include <QFile>

// Reads the first line of the station address file as the station code, trimmed of whitespace
// including its line break, or returns "0" after passing the warning text to warn when the file is
// missing or cannot be opened.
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
