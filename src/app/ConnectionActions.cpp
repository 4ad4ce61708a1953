// The operator's actions of the main window: connect, disconnect, exit, help, about, update.
#include "app/TFrmMain.h"
#include "platform/HelpViewer.h"
#include "platform/ProcessEnd.h"
#include "util/Dialogs.h"
#include "util/FormRegistry.h"
#include "util/ProgramFolder.h"
#include <QCheckBox>
#include <QToolButton>

void TFrmMain::btnConnectClick()
{
    m_engine->btnConnectClick();
}

void TFrmMain::btnDisconnectClick()
{
    m_engine->btnDisconnectClick();
}

void TFrmMain::N4Click()
{
    m_engine->N4Click();
}

void TFrmMain::N1Click()
{
    const int answer = PersianMessageBox(QString(), QStringLiteral("آيا از سيستم خارج مي شويد ؟"), mbOK | mbCancel, mtWarning);
    if (answer == mrCancel)
        return;
    ExitProgram();
}

void TFrmMain::ExitProgram()
{
    m_engine->Shutdown([this] { SaveSettings(); });
    EndOwnProcess(0);
}

void TFrmMain::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F1)
        return;
    try {
        OpenHelpTopic(ProgramFolder() + QStringLiteral("Help/") + HelpTopic);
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
