// The settings the window keeps in the local settings file, written when the program ends.
#include "app/TFrmMain.h"
#include "components/TNumericEdit.h"
#include "util/IniFile.h"
#include "util/SettingsTable.h"
#include <QCheckBox>
#include <limits>

namespace {
// The text as a decimal integer, as the settings read it; false when it is not one.
bool toInteger(const QString& text, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max();
}
}

void TFrmMain::SaveSettings()
{
    IniFile ini(SettingsFileForSaving());
    WriteSetting(ini, Setting::QuorvaneAutoStart, cbStart->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    qint64 seconds = 0;
    if (!toInteger(EdtReadSec->GetText(), &seconds))
        seconds = 60;
    WriteSetting(ini, Setting::QuorvaneReadSec, QString::number(seconds));
}
