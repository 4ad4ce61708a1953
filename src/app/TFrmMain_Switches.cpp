// The window's switches and the inbox interval box: what each change does, and the autostart
// entries.
#include "app/TFrmMain.h"
#include "components/TNumericEdit.h"
#include "platform/Platform.h"
#include "util/Environment.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>

namespace {
QString executablePath()
{
    return QCoreApplication::applicationFilePath();
}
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
    // Turning autostart on while disconnected also connects, through the same action as the
    // Connect button.
    if (cbStart->isChecked() && ConnectOffered())
        btnConnectClick();
    Autostart& runKey = m_platform.autostart();
    // If the autostart store cannot be opened, the entry stays as it was and nothing is reported.
    if (!runKey.Open())
        return;
    // Switching off writes an empty path under the same name; the entry itself is not removed.
    runKey.WriteString(QStringLiteral("QalixSMS Server"), cbStart->isChecked() ? executablePath() : QString());
}

void TFrmMain::RefreshRunEntry()
{
    Autostart& runKey = m_platform.autostart();
    if (!runKey.Open())
        return;
    // This entry is keyed by the executable's file name. It is rewritten only when the stored path
    // differs from the running one.
    const QString name = FileNameOfPath(executablePath());
    if (runKey.ReadString(name) != executablePath())
        runKey.WriteString(name, executablePath());
}
