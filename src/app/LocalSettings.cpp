// The local settings file, the inbox interval and the autostart entries.
#include "app/TFrmMain.h"
#include "components/TNumericEdit.h"
#include "platform/Platform.h"
#include "util/Environment.h"
#include "util/IniFile.h"
#include "util/ProgramFolder.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>
#include <limits>

namespace {
QString settingsPath()
{
    return ProgramFolder() + QStringLiteral("InitPrg.ini");
}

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
    IniFile ini(settingsPath());
    cbStart->setChecked(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QStringLiteral("1")) == QLatin1String("1"));
    EdtReadSec->SetText(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QStringLiteral("60")));
    EdtReadSecChange();
}

void TFrmMain::SaveSettings()
{
    IniFile ini(settingsPath());
    ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), cbStart->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    qint64 seconds = 0;
    if (!toInteger(EdtReadSec->GetText(), &seconds))
        seconds = 60;
    ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QString::number(seconds));
}

void TFrmMain::EdtReadSecChange()
{
    if (TimerRecSms->Enabled())
        TimerRecSms->SetEnabled(false);
    qint64 seconds = 0;
    // An interval that does not fit a timer counts as no whole number, like a word does.
    if (toInteger(EdtReadSec->GetText(), &seconds) && seconds * 1000 <= std::numeric_limits<int>::max() && seconds >= 0)
        TimerRecSms->SetInterval(int(seconds * 1000));
    else
        EdtReadSec->SetText(QStringLiteral("20"));
    TimerRecSms->SetEnabled(true);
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
