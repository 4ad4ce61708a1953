// What the work cycle tells the operator, shown with the window's controls.
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "app/TGradProgress.h"
#include "app/TStatusBar.h"
#include "components/Dialogs.h"
#include "components/OperatorEcho.h"
#include "components/TNumericEdit.h"
#include "platform/Platform.h"
#include "util/Log.h"
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

// Writes panel 1, the main status panel. repaint() draws at once instead of on the next pass of
// the event loop, so the text shows while the cycle's following steps still hold the thread.
void TFrmMain::SetStatusText(const QString& text)
{
    StatusBar1->SetPanelText(1, text);
    StatusBar1->repaint();
}

// The cause goes to panel 0, which the status bar shows only while its text is not empty, so an
// empty cause hides the panel again.
void TFrmMain::ShowFailureCause(const QString& cause)
{
    StatusBar1->SetPanelText(0, cause);
    StatusBar1->repaint();
}

void TFrmMain::SetProgressMax(int max)
{
    Gauge1->SetMaxValue(max);
}

void TFrmMain::SetProgress(int position)
{
    Gauge1->SetPosition(position);
}

void TFrmMain::ShowPendingCount(int count)
{
    // The count is shown in parentheses, so 3 shows as "(3)". repaint() makes it visible before
    // control returns to the event loop.
    LbSmsSafSend->setText(QStringLiteral("(%1)").arg(count));
    LbSmsSafSend->repaint();
}

void TFrmMain::ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds)
{
    CoolTrayIcon1->ShowBalloonHint(title, text, icon, seconds);
}

void TFrmMain::SetTrayLook(TrayLook look, bool cycling)
{
    // Any look other than Yellow selects ImgTry.
    SetTrayLook(look == TrayLook::Yellow ? &ImgTryYellow : &ImgTry, cycling);
}

void TFrmMain::PlayNotification(const QString& wavPath)
{
    // With the sound switch off, nothing is logged or played.
    if (!cbSound->isChecked())
        return;
    Log::Debug(QStringLiteral("sound: %1").arg(wavPath));
    m_platform.sound().PlaySync(wavPath);
}

bool TFrmMain::ConfirmSend(int pendingCount)
{
    EchoOperatorText(QStringLiteral("dialog"), QStringLiteral("send confirmation: %1 messages").arg(pendingCount));
    TFrmSmsPromptSend_New prompt(this);
    prompt.PendingCount = pendingCount;
    prompt.exec();
    // Only a cancel, whether by the button or by Escape, sets Tag to -1. A send or a finished
    // countdown sets 1, and a close by the title bar leaves 0, so both of those count as send.
    const bool send = prompt.Tag != -1;
    EchoOperatorText(QStringLiteral("answer"), send ? QStringLiteral("send") : QStringLiteral("hold the sending back"));
    return send;
}

int TFrmMain::MessageBox(const QString& caption, const QString& text, quint16 buttons, int icon)
{
    return PersianMessageBox(caption, text, buttons, icon);
}

void TFrmMain::ShowErrorBox(const QString& text)
{
    ShowStandardErrorBox(text);
}

void TFrmMain::LogError(const QString& text)
{
    EchoOperatorText(QStringLiteral("error"), text);
}

void TFrmMain::ShowConnected(bool connected)
{
    // btnConnect is hidden exactly while connected, so this echoes only a real change of state and
    // not a repeated report.
    if (btnConnect->isHidden() != connected)
        EchoOperatorText(
            QStringLiteral("connection"), connected ? QStringLiteral("connected") : QStringLiteral("disconnected"));
    btnConnect->setHidden(connected);
    btnDisconnect->setHidden(!connected);
}

bool TFrmMain::ConnectOffered() const
{
    // Connect is offered only while ShowConnected has last reported a disconnected state.
    return !btnConnect->isHidden();
}

void TFrmMain::ShowSendPaused(bool paused)
{
    // The engine has already acted on the change; the switch only shows it.
    const QSignalBlocker quiet(cbSend);
    // The old state is compared before setChecked changes it, so only a real change is echoed.
    if (cbSend->isChecked() != paused)
        EchoOperatorText(QStringLiteral("sending"), paused ? QStringLiteral("paused") : QStringLiteral("resumed"));
    cbSend->setChecked(paused);
}

void TFrmMain::SetInboxIntervalText(const QString& text)
{
    EdtReadSec->SetText(text);
}
