#pragma once
// The main window: its controls, the shared state of the work cycle and the operations of
// the cycle. Each operation's body lives in the folder of its subsystem
// (src/dispatch/SendPendingMessages.cpp defines TFrmMain::SendPendingMessages, and so on).
#include "app/TCoolTrayIcon.h"
#include "app/TTimer.h"
#include "provider/THTTPRIO.h"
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
class TNumericEdit;
class TQlxBusy;
class TQlxSingleInstance;
class TStatusBar;

class TFrmMain : public QWidget {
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
    TCoolTrayIcon* CoolTrayIcon1 = nullptr;
    TImageList ImgTry;
    TImageList ImgTryYellow;
    QMenu* PopupMenu1 = nullptr;
    QAction* N4 = nullptr;  // credit
    QAction* N2 = nullptr;  // separator
    QAction* N3 = nullptr;  // about
    QAction* N5 = nullptr;  // software update
    QAction* N1 = nullptr;  // exit
    TTimer* TimerMain = nullptr;
    TTimer* TimerCheckWeb = nullptr;
    TTimer* TimerRecSms = nullptr;
    TTimer* Timer_cbSend = nullptr;
    THTTPRIO HTTPRIO1;
    THTTPRIO HTTPRIORec;
    THTTPRIO HTTPRIOConnect;
    THTTPRIO HTTPRIOV8BoxSrv;

    // ---- shared state ------------------------------------------------------------------
    bool UserDisconnected = false;
    bool OfflineMode = false;
    bool ServiceDown = false;
    int SendBusy = 0;
    bool NoCredit = false;
    int ProxyUse = 0;
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPassword;
    QString HelpTopic;
    QString SoundSendOk;
    QString SoundSendFail;
    QString SoundReceived;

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
    // Ends the program as the exit does once its question is answered yes (signals use it).
    void ExitProgram();

    // ---- work cycle --------------------------------------------------------------------
    void TimerMainTimer();
    void TimerCheckWebTimer();
    void TimerRecSmsTimer();
    void Timer_cbSendTimer();
    void cbSendClick();
    void SetServerStatus(int value);

    // ---- local settings and autostart ----------------------------------------------------
    void LoadSettings();
    void SaveSettings();
    void RefreshRunEntry();
    void cbStartClick();
    void EdtReadSecChange();

    // ---- provider channels and the connection check ----------------------------------------
    void LoadProxySettings();
    bool ConnectToService();
    void ApplyProxyStep(THTTPRIO& channel);

    // ---- passes of the work cycle ----------------------------------------------------------
    void PrintPendingReceipts();
    bool SendPendingMessages();
    QString TranslateSendResult(const QString& providerText);
    void CheckTimedOutMessages();
    void CheckDeliveryStatus();
    QString QueryCredit(const QString& UserName, const QString& Password);
    void UpdateChargeRecord();
    void ReceiveInbox();

    // ---- helpers -----------------------------------------------------------------------
    // Writes status panel 1 and repaints the status bar at once.
    void SetStatusText(const QString& text);
    // Plays a notification sound synchronously when the sound switch is ticked.
    void PlayNotification(const QString& wavPath);
    // Whether the operator's connect (or disconnect) button is the one shown.
    bool ConnectButtonShown() const;
    // Puts the tray into one of its looks.
    void SetTrayLook(TImageList* list, bool cycling);
    // Configures the four provider channels from the settings file.
    void ConfigureChannels();
    // The pending-count label after the queue list was opened.
    void ShowPendingCount(int count);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Platform& m_platform;
    void buildControls();
    void placeWindow();
    void writeStationAddressFile();
};

// The one main window of the program (set by its constructor).
extern TFrmMain* FrmMain;
