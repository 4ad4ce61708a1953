// The operator's actions of the main window: connect, disconnect, exit, help, about, update.
#include "app/TFrmMain.h"
#include "status/StatusServer.h"
#include "components/Dialogs.h"
#include "components/FormRegistry.h"
#include "gateway/HandlerGuard.h"
#include "platform/HelpViewer.h"
#include "platform/Platform.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"
#include "util/StopRequest.h"
#include "util/WaitPump.h"
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int kExitRetryMs = 50;
}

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
    const int answer =
        PersianMessageBox(QString(), QStringLiteral("آيا از سيستم خارج مي شويد ؟"), mbOK | mbCancel, mtWarning);
    if (answer == mrCancel)
        return;
    ExitProgram();
}

void TFrmMain::ExitProgram()
{
    RequestStop();
    if (InsideWaitPump()) {
        // A provider call waits further down the stack: the stop request ends it, and the exit
        // runs once it has returned, so nothing it received is lost.
        QTimer::singleShot(kExitRetryMs, this, [this] { RunGuarded([this] { ExitProgram(); }, ShowStandardErrorBox); });
        return;
    }
    m_engine->Shutdown([this] { SaveSettings(); });
    m_platform.processEnd().EndOwnProcess(0);
}

void TFrmMain::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F1)
        return;
    try {
        OpenHelpTopic(m_platform.helpViewer(), ProgramFolder() + QStringLiteral("Help/") + HelpTopic);
    } catch (const NoHelpViewerError& e) {
        // The page is there: saying it is missing would send the operator looking for it.
        Log::Error(QStringLiteral("help page %1 could not be opened: برنامه اي براي نمايش راهنما نصب نشده است").arg(HelpTopic, e.text()));
        PersianMessageBox(QString(), QStringLiteral("برنامه اي براي نمايش راهنما نصب نشده است"), mbOK, mtWarning);
    } catch (...) {
        Log::Error(QStringLiteral("help page %1 could not be opened: %2").arg(HelpTopic, CurrentErrorText()));
        PersianMessageBox(QString(), QStringLiteral("فايل راهنما موجود نمي باشد !"), mbOK, mtWarning);
    }
}

void TFrmMain::N3Click()
{
    PersianMessageBox(
        QStringLiteral("درباره ما..."), windowTitle() + QStringLiteral("\nTessaly SMS gateway"), mbOK, mtInformation);
}

void TFrmMain::N6Click()
{
    const QString title = N6->text();
    if (!m_statusServer || !m_statusServer->Running()) {
        PersianMessageBox(title,
            QStringLiteral("صفحه وضعيت روشن نيست. نشاني آن را در بخش Status فايل تنظيمات بنويسيد، مانند:") +
                QStringLiteral("\nListen=127.0.0.1:8095"),
            mbOK, mtInformation);
        return;
    }
    const QString url = m_statusServer->Url();
    // A page behind a token cannot be opened in a browser, which sends none.
    if (m_statusServer->Settings().secure) {
        PersianMessageBox(title, QStringLiteral("صفحه وضعيت با رمز دسترسي محافظت مي شود:") + QStringLiteral("\n") + url,
            mbOK, mtInformation);
        return;
    }
    if (!m_platform.helpViewer().Open(QUrl(url))) {
        Log::Error(QStringLiteral("the status page %1 could not be opened in the desktop's browser").arg(url));
        PersianMessageBox(title, QStringLiteral("مرورگر باز نشد. نشاني صفحه وضعيت:") + QStringLiteral("\n") + url,
            mbOK, mtWarning);
    }
}

void TFrmMain::N5Click()
{
    ShowFormByClassName(QStringLiteral("TFrmUpgradeQalixSMSServer"));
}
