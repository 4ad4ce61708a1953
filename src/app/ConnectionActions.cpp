// The operator's actions of the main window: connect, disconnect, exit, help, about, update.
#include "app/TFrmMain.h"
#include "data/TDMSmsServer.h"
#include "platform/Platform.h"
#include "util/Dialogs.h"
#include "util/FormRegistry.h"
#include "util/ProgramFolder.h"
#include <QCheckBox>
#include <QToolButton>

void TFrmMain::btnConnectClick()
{
    LoadProxySettings();
    // Both flags are cleared first: ConnectToService returns at once while UserDisconnected is set
    // and only shows the offline balloon while OfflineMode is set.
    UserDisconnected = false;
    OfflineMode = false;
    ConnectToService();
}

void TFrmMain::btnDisconnectClick()
{
    LoadProxySettings();
    // UserDisconnected keeps ConnectToService from reconnecting until the connect button clears
    // it; all three timers stop, so no tick runs work while disconnected.
    UserDisconnected = true;
    SendBusy = 0;
    cbSend->setChecked(false);
    TimerCheckWeb->SetEnabled(false);
    TimerMain->SetEnabled(false);
    TimerRecSms->SetEnabled(false);
    SetServerStatus(0);
    OfflineMode = true;
    btnConnect->show();
    btnDisconnect->hide();
    SetTrayLook(&ImgTry, false);
}

void TFrmMain::N1Click()
{
    const int answer = PersianMessageBox(QString(), QStringLiteral("آيا از سيستم خارج مي شويد ؟"), mbOK | mbCancel, mtWarning);
    // Only Cancel keeps the program running; any other answer goes on to exit.
    if (answer == mrCancel)
        return;
    ExitProgram();
}

void TFrmMain::ExitProgram()
{
    // The exit goes on whatever fails here: the database may be gone.
    try {
        // The disconnect steps run first, so the timers are off and the status is 0 before the
        // settings are saved.
        btnDisconnectClick();
        SaveSettings();
        SetServerStatus(0);
    } catch (...) {
    }
    // The process ends with code 0 even when a step above threw.
    m_platform.processEnd().EndOwnProcess(0);
}

void TFrmMain::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F1)
        return;
    try {
        // The help path is the program folder's Help subfolder plus HelpTopic, which FormCreate
        // sets; any failure to open it shows the missing-help warning.
        OpenHelpTopic(m_platform.helpViewer(), ProgramFolder() + QStringLiteral("Help/") + HelpTopic);
    } catch (...) {
        PersianMessageBox(QString(), QStringLiteral("فايل راهنما موجود نمي باشد !"), mbOK, mtWarning);
    }
}

void TFrmMain::N3Click()
{
    PersianMessageBox(QStringLiteral("درباره ما..."), windowTitle() + QStringLiteral("\nTessaly SMS gateway"), mbOK, mtInformation);
}

void TFrmMain::N5Click()
{
    ShowFormByClassName(QStringLiteral("TFrmUpgradeQalixSMSServer"));
}
