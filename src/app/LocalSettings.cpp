// The local settings file, the inbox interval and the autostart entries.
#include "app/TFrmMain.h"
#include "components/TNumericEdit.h"
#include "platform/Platform.h"
#include "util/Environment.h"
#include "util/IniFile.h"
#include "util/SettingsTable.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QToolButton>
#include <limits>

namespace {
QString executablePath()
{
    return QCoreApplication::applicationFilePath();
}

// The text as a decimal integer, as the settings read it; false when it is not one.
bool toInteger(const QString& text, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max();
}
}

void TFrmMain::LoadSettings()
{
    const SettingsSources settings;
    const bool autoStart = settings.Read(Setting::QuorvaneAutoStart) == QLatin1String("1");
    if (cbStart->isChecked() != autoStart) {
        // The change runs the switch's handler as a click would, but its errors (the autostart
        // write, the proxy read of the connect action) go to the caller: they end the start-up.
        const QSignalBlocker quiet(cbStart);
        cbStart->setChecked(autoStart);
        cbStartClick();
    }
    EdtReadSec->SetText(settings.Read(Setting::QuorvaneReadSec));
    EdtReadSecChange();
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

void TFrmMain::EdtReadSecChange()
{
    m_engine->EdtReadSecChange(EdtReadSec->GetText());
}

void TFrmMain::cbSendClick()
{
    m_engine->cbSendClick(cbSend->isChecked());
}

void TFrmMain::cbStartClick()
{
    if (cbStart->isChecked() && ConnectButtonShown())
        btnConnectClick();
    Autostart& runKey = m_platform.autostart();
    if (!runKey.Open())
        return;
    runKey.WriteString(QStringLiteral("QalixSMS Server"), cbStart->isChecked() ? executablePath() : QString());
}

void TFrmMain::RefreshRunEntry()
{
    Autostart& runKey = m_platform.autostart();
    if (!runKey.Open())
        return;
    const QString name = FileNameOfPath(executablePath());
    if (runKey.ReadString(name) != executablePath())
        runKey.WriteString(name, executablePath());
}
