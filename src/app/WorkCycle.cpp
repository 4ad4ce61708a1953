// The timers of the work cycle, their gates, the pause switch and the published server status.
#include "app/TFrmMain.h"
#include "app/TStatusBar.h"
#include "data/TDMSmsServer.h"
#include <QCheckBox>
#include <QCoreApplication>

void TFrmMain::TimerMainTimer()
{
    QCoreApplication::processEvents();
    // The timer is off for the pass, so no tick can start a second pass while processEvents or the
    // long calls run.
    TimerMain->SetEnabled(false);
    SetStatusText(QStringLiteral("بررسي کيت ها ..."));
    try {
        PrintPendingReceipts();
        SetStatusText(QStringLiteral("کنترل تردد ..."));
        TStatement* sp = DMSmsServer->spIOSMS;
        sp->Prepared = true;
        sp->ExecSQL();
        sp->Prepared = false;
    } catch (...) {
        // A failing kit or traffic step only clears the status; the cycle goes on to sending.
        SetStatusText(QString());
    }
    SetStatusText(QString());
    // A checked cbSend means paused. Sending and the timeout check are skipped, while delivery
    // status and the charge record still run.
    if (!cbSend->isChecked() && !ServiceDown && !OfflineMode) {
        SendPendingMessages();
        CheckTimedOutMessages();
    }
    CheckDeliveryStatus();
    UpdateChargeRecord();
    TimerMain->SetEnabled(true);
}

void TFrmMain::TimerCheckWebTimer()
{
    ConnectToService();
}

void TFrmMain::TimerRecSmsTimer()
{
    TimerRecSms->SetEnabled(false);
    // Inbox reading is skipped while the service is down or the program is offline; the timer is
    // enabled again either way.
    if (!ServiceDown && !OfflineMode)
        ReceiveInbox();
    TimerRecSms->SetEnabled(true);
}

void TFrmMain::cbSendClick()
{
    // Pausing arms Timer_cbSend, whose next tick unchecks the switch again. A pause therefore
    // lasts about one interval of that timer.
    if (cbSend->isChecked())
        Timer_cbSend->SetEnabled(true);
}

void TFrmMain::Timer_cbSendTimer()
{
    if (cbSend->isChecked()) {
        Timer_cbSend->SetEnabled(false);
        cbSend->setChecked(false);
    }
}

void TFrmMain::SetServerStatus(int value)
{
    TStatement* cm = DMSmsServer->cmServer;
    // The status value goes to the statement's Ar_Active parameter.
    cm->ParamByName(QStringLiteral("Ar_Active")).setValue(value);
    cm->Prepared = true;
    cm->ExecSQL();
    cm->Prepared = false;
}
