#pragma once
// The main window: its controls and the operator's actions. It shows what the work cycle
// tells the operator (it is the cycle's Operator) and hands the operations of the cycle to
// the engine (TFrmMain::SendPendingMessages runs GatewayEngine's dispatch pass, and so on).
#include "app/ReceiptPrintChoice.h"
#include "app/TCoolTrayIcon.h"
#include "engine/GatewayEngine.h"
#include "gateway/Operator.h"
#include "gateway/TTimer.h"
#include "printing/ReportReceiptOutput.h"
#include <QDateTime>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class TGradProgress;
class Platform;
class QtSystemTray;
class SystemTray;
class TNumericEdit;
class TQlxBusy;
class TQlxSingleInstance;
class TStatusBar;
class StatusServer;

class TFrmMain : public QWidget, public Operator {
    Q_OBJECT
public:
    // The window uses the operating system's services through `platform`, which must
    // outlive it.
    explicit TFrmMain(Platform& platform, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // ---- controls and components -------------------------------------------------------
    QWidget* Panel1 = nullptr;
    QWidget* Panel3 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QToolButton* btnConnect = nullptr;
    QToolButton* btnDisconnect = nullptr;
    QCheckBox* cbSend = nullptr;
    QCheckBox* cbStart = nullptr;
    QCheckBox* cbSound = nullptr;
    QLabel* LbSmsSafSend1 = nullptr;
    QLabel* LbSmsSafSend = nullptr;
    TGradProgress* Gauge1 = nullptr;
    QLabel* Label1 = nullptr;
    TNumericEdit* EdtReadSec = nullptr;
    QLabel* Label2 = nullptr;
    TQlxBusy* QlxBusy1 = nullptr;
    TQlxSingleInstance* QlxSingleInstance1 = nullptr;
    TCoolTrayIcon* CoolTrayIcon1 = nullptr;
    TImageList ImgTry;
    TImageList ImgTryYellow;
    QMenu* PopupMenu1 = nullptr;
    QAction* N4 = nullptr;  // credit
    QAction* N2 = nullptr;  // separator
    QAction* N3 = nullptr;  // about
    QAction* N5 = nullptr;  // software update
    QAction* N6 = nullptr;  // status report: the status page in the desktop's browser
    QAction* N1 = nullptr;  // exit
    // The engine's timers.
    TTimer* TimerMain = nullptr;
    TTimer* TimerCheckWeb = nullptr;
    TTimer* TimerRecSms = nullptr;
    TTimer* Timer_cbSend = nullptr;

    QString HelpTopic;

    // The work cycle: flags, timers, store, provider session and passes.
    GatewayEngine& Engine() { return *m_engine; }

    // ---- start-up, buttons, menu ---------------------------------------------------------
    void FormCreate();
    void btnConnectClick();
    void btnDisconnectClick();
    void CoolTrayIcon1DblClick();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void N1Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    // Ends the program as the exit does once its question is answered yes (signals use it).
    // Asked while a provider call waits, it ends the call first and exits once the call has
    // returned.
    void ExitProgram();
    // One turn of the window's events while a provider call waits (util/WaitPump.h).
    void AnswerOperatorWhileWaiting();

    // ---- work cycle (the engine's) ----------------------------------------------------------
    void TimerMainTimer() { m_engine->TimerMainTimer(); }
    void TimerCheckWebTimer() { m_engine->TimerCheckWebTimer(); }
    void TimerRecSmsTimer() { m_engine->TimerRecSmsTimer(); }
    void Timer_cbSendTimer() { m_engine->Timer_cbSendTimer(); }
    void cbSendClick();
    void SetServerStatus(int value) { m_engine->SetServerStatus(value); }

    // ---- local settings and autostart ----------------------------------------------------
    void LoadSettings();
    void SaveSettings();
    void RefreshRunEntry();
    void cbStartClick();
    void EdtReadSecChange();

    // ---- the connection check and the passes (the engine's) ---------------------------------
    void LoadProxySettings() { m_engine->LoadProxySettings(); }
    bool ConnectToService() { return m_engine->ConnectToService(); }
    void PrintPendingReceipts() { m_engine->PrintPendingReceipts(); }
    bool SendPendingMessages() { return m_engine->SendPendingMessages(); }
    void CheckTimedOutMessages() { m_engine->CheckTimedOutMessages(); }
    void CheckDeliveryStatus() { m_engine->CheckDeliveryStatus(); }
    QString QueryCredit(const QString& UserName, const QString& Password)
    {
        return m_engine->QueryCredit(UserName, Password);
    }
    void UpdateChargeRecord() { m_engine->UpdateChargeRecord(); }
    void ReceiveInbox() { m_engine->ReceiveInbox(); }

    // ---- what the operator is told (Operator) ------------------------------------------------
    void SetStatusText(const QString& text) override;
    void ShowFailureCause(const QString& cause) override;
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void ShowPendingCount(int count) override;
    void ShowBalloon(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds) override;
    void SetTrayLook(TrayLook look, bool cycling) override;
    void PlayNotification(const QString& wavPath) override;
    bool ConfirmSend(int pendingCount) override;
    int MessageBox(const QString& caption, const QString& text, quint16 buttons, int icon) override;
    void ShowErrorBox(const QString& text) override;
    void LogError(const QString& text) override;
    void ShowConnected(bool connected) override;
    bool ConnectOffered() const override;
    void ShowSendPaused(bool paused) override;
    void SetInboxIntervalText(const QString& text) override;

    // Whether the operator's connect (or disconnect) button is the one shown.
    bool ConnectButtonShown() const { return ConnectOffered(); }
    // Puts the tray into one of its looks.
    void SetTrayLook(TImageList* list, bool cycling);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Once the desktop has framed the window, it is placed again by its whole frame.
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Platform& m_platform;
    std::unique_ptr<QtSystemTray> m_toolkitTray;  // when the platform has no tray of its own
    ReceiptPrintChoice m_printChoice {this};
    ReportReceiptOutput m_receiptOutput;
    std::unique_ptr<GatewayEngine> m_engine;
    std::unique_ptr<StatusServer> m_statusServer;  // null while [Status] Listen is blank
    void buildControls();
    bool InputHeldDuringCall(QObject* watched, QEvent* event) const;
    SystemTray& systemTray();
    void applyWindowFlags();
    void placeWindow();
    // Placed before the desktop told the frame's size: placed again once it has.
    bool m_placeByFrame = false;
    void placeByFrameOnceKnown();
};
