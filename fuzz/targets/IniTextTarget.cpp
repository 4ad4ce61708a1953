/*
 * Hands the raw bytes to the settings reader as the whole content of a settings file under a fixed
 * path name, then looks up each listed section and key; the results are dropped, so only a crash,
 * leak or sanitizer report counts.
 */
#include "FuzzTargets.h"
#include "util/IniFile.h"
#include <QByteArray>

int FuzzIniText(const uint8_t* data, size_t size)
{
    const IniFile ini = IniFile::FromContent(
        QStringLiteral("/nonexistent/InitPrg.ini"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const char* const keys[][2] = {{"DataBase", "Type"}, {"DataBase", "Server"}, {"DataBase", "DataBaseName"},
        {"DataBase", "User"}, {"DataBase", "Pass"}, {"DataBase", "OdbcDriver"}, {"Quorvane", "AutoStart"},
        {"Quorvane", "ReadSec"}, {"Provider", "Host"}, {"Provider", "SmsNamespace"}, {"Log", "Level"}, {"", ""}};
    for (const auto& k : keys) {
        // Each pair is read as a string with a default and its section is checked on its own, so
        // both lookup paths see every key.
        ini.ReadString(QLatin1String(k[0]), QLatin1String(k[1]), QStringLiteral("default"));
        ini.SectionExists(QLatin1String(k[0]));
    }
    return 0;
}
