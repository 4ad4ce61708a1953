// The start-up sequence of the main window.
#include "app/TFrmMain.h"
#include "app/TStatusBar.h"
#include "components/TQlxBusy.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"
#include "platform/Platform.h"
#include "util/Environment.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QScreen>

namespace {
// The host's local address: the first address the resolver gives for the host's own name,
// else the first address of the network interfaces that is not a loopback one.
QString localAddress()
{
    // Takes the first IPv4 address the resolver gives for the host's own name; IPv6 results are
    // skipped.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}
}

void TFrmMain::writeStationAddressFile()
{
    const QString path = GetTempFolder() + QStringLiteral("IpSt.txt");
    QFile f(path);
    // A file that cannot be opened throws, and the error leaves FormCreate before the database is
    // connected.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SettingsError(QStringLiteral("cannot write the station address file %1: %2").arg(path, f.errorString()));
    // The file is truncated and then holds a single address followed by CRLF.
    f.write(localAddress().toLatin1() + "\r\n");
}

void TFrmMain::placeWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    // The frame size is used only while the window is visible; before that the plain size is used.
    const QSize frame = frameGeometry().size().isValid() && isVisible() ? frameGeometry().size() : size();
    // Puts the window's bottom-right corner at the screen's bottom-right, lifted by the taskbar's
    // height.
    move(s.width() - frame.width(), s.height() - frame.height() - m_platform.taskbar().Height());
}

void TFrmMain::FormCreate()
{
    SendBusy = 0;
    UserDisconnected = false;
    HelpTopic = QStringLiteral("SMSServer_Quorvane.html");

    // Data modules: the connection stays closed until it is configured below.
    if (!DMMain)
        DMMain = new TDMMain();
    if (!DMSmsServer)
        DMSmsServer = new TDMSmsServer(DMMain);
    DMSmsServer->OnPendingCount = [this](int n) { ShowPendingCount(n); };

    // All timers stay off until ConnectToService enables the ones it needs.
    Timer_cbSend->SetEnabled(false);
    TimerCheckWeb->SetEnabled(false);
    TimerMain->SetEnabled(false);
    TimerRecSms->SetEnabled(false);

    writeStationAddressFile();

    NoCredit = false;
    setWindowTitle(QStringLiteral("کوروان-5.22.0"));
    // The window is a tool window (see its flags), so the program has no taskbar button.

    RefreshRunEntry();

    SoundSendOk = ProgramFolder() + QStringLiteral("pMedia/SendSMSOK.wav");
    SoundSendFail = ProgramFolder() + QStringLiteral("pMedia/SendSMSFail.wav");
    SoundReceived = ProgramFolder() + QStringLiteral("pMedia/RecSMS.wav");

    // Opens the database from the DataBase section of InitPrg.ini; the steps below read its
    // tables, including LoadProxySettings when LoadSettings reaches the connect action through
    // cbStartClick.
    ConnectDatabase(DMMain, QStringLiteral("InitPrg.ini"), QStringLiteral("DataBase"));

    QlxBusy1->AVIFileName = ProgramFolder() + QStringLiteral("Internet.avi");
    QlxBusy1->Message1 = QStringLiteral("در حال برقراري ارتباط با وب سرويس ...");
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The busy dialog sits at the screen's bottom-right above the taskbar, as the window does.
        QlxBusy1->DlgTop = screen->geometry().height() - QlxBusy1->DlgHeight - m_platform.taskbar().Height();
        QlxBusy1->DlgLeft = screen->geometry().width() - QlxBusy1->DlgWidth;
    }

    // Both flags are cleared so ConnectToService makes the real check instead of taking its
    // offline branch.
    OfflineMode = false;
    ServiceDown = false;

    QlxBusy1->Show();
    try {
        // ConnectToService catches its own failures and reports them by its result and the tray;
        // errors of LoadSettings or the list query propagate to the caller.
        ConnectToService();
        LoadSettings();
        // Opening the list query once makes a failing query show up during start-up.
        DMSmsServer->qrSmsList->Open();
        DMSmsServer->qrSmsList->Close();
    } catch (...) {
        // The busy dialog is hidden before the rethrow so it does not stay up after a failed
        // start-up.
        QlxBusy1->Hide();
        throw;
    }
    QlxBusy1->Hide();

    placeWindow();
}
