// The connected, unreachable and disconnected states through the buttons and the check.
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "app/TStatusBar.h"
#include "components/TNumericEdit.h"
#include <QCheckBox>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The state after a connect, disconnect or check: the button, the tray's icon list and animation,
// the three work timers and the engine's three flags.
struct Look {
    bool connectShown;
    const char* trayList;
    bool cycling;
    bool main, recSms, checkWeb;
    bool serviceDown, offline, userDisconnected;
};

// Checks every field of the look; when the icons are not cycling, the tray must rest on its first
// icon.
void expectLook(Gateway& g, const Look& l)
{
    TFrmMain& f = *g.form;
    EXPECT_EQ(f.ConnectButtonShown(), l.connectShown);
    EXPECT_EQ(f.btnDisconnect->isHidden(), l.connectShown);
    EXPECT_EQ(f.CoolTrayIcon1->IconList()->Name, QString::fromLatin1(l.trayList));
    EXPECT_EQ(f.CoolTrayIcon1->CycleIcons(), l.cycling);
    EXPECT_EQ(f.CoolTrayIcon1->IconIndex() == 0 || l.cycling, true);
    EXPECT_EQ(f.TimerMain->Enabled(), l.main);
    EXPECT_EQ(f.TimerRecSms->Enabled(), l.recSms);
    EXPECT_EQ(f.TimerCheckWeb->Enabled(), l.checkWeb);
    EXPECT_EQ(f.Engine().ServiceDown, l.serviceDown);
    EXPECT_EQ(f.Engine().OfflineMode, l.offline);
    EXPECT_EQ(f.Engine().UserDisconnected, l.userDisconnected);
}

// Connected runs all three timers; unreachable keeps only the web check running so it can retry;
// disconnected stops all three and sets offline mode with the user's own disconnect.
const Look kConnected {false, "ImgTry", true, true, true, true, false, false, false};
const Look kUnreachable {true, "ImgTry", false, false, false, true, true, false, false};
const Look kDisconnected {true, "ImgTry", false, false, false, false, false, true, true};

// A channel whose description address is no URL: obtaining its binding fails.
void breakConnectionCheck(Gateway& g)
{
    g.form->Engine().Session().HTTPRIOConnect.WSDLLocation = QStringLiteral("not an address");
}
}

TEST(ConnectionStates, ConnectReachesConnectedAndPublishesOne)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    expectLook(g, kConnected);
    // A plain connect publishes status "1" twice, and the config table keeps the last one.
    EXPECT_EQ(g.StatusHistory(), QStringList({"1", "1"}));
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("1"));
}

TEST(ConnectionStates, NoCreditOrPausedShowsYellowYetEndsWithOne)
{
    // Variant 0 sets no credit and variant 1 ticks the pause box; either shows the yellow icons
    // and publishes 2 before ending at 1.
    for (int variant = 0; variant < 2; ++variant) {
        Gateway g;
        g.Connect();
        if (variant == 0)
            g.form->Engine().NoCredit = true;
        else
            g.form->cbSend->setChecked(true);
        g.form->btnConnectClick();
        EXPECT_EQ(g.form->CoolTrayIcon1->IconList()->Name, QStringLiteral("ImgTryYellow")) << variant;
        EXPECT_TRUE(g.form->CoolTrayIcon1->CycleIcons());
        EXPECT_EQ(g.StatusHistory(), QStringList({"2", "1"})) << variant;
    }
}

TEST(ConnectionStates, FailedCheckIsUnreachable)
{
    Gateway g;
    g.Connect();
    // With the description address broken, obtaining the binding fails, so the press lands in the
    // unreachable look and publishes only 0.
    breakConnectionCheck(g);
    g.form->btnConnectClick();
    expectLook(g, kUnreachable);
    EXPECT_EQ(g.StatusHistory(), QStringList({"0"}));
    // The failure balloon has the fixed title and the error icon, and stays for 10 seconds.
    const BalloonRecord& b = g.form->CoolTrayIcon1->LastBalloon();
    EXPECT_EQ(b.Title, QStringLiteral("Qalix SMS"));
    EXPECT_EQ(b.Text, QStringLiteral("ارتباط با سرويس برقرار نمي باشد\r\nلطفا اتصال به اينترنت را بررسي نماييد"));
    EXPECT_EQ(b.Icon, bitError);
    EXPECT_EQ(b.Seconds, 10);
}

TEST(ConnectionStates, DisconnectStopsTheWorkTimers)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    // Enabled by hand to show that a disconnect leaves the pause timer alone.
    g.form->Timer_cbSend->SetEnabled(true);
    g.form->btnDisconnectClick();
    expectLook(g, kDisconnected);
    EXPECT_EQ(g.form->Engine().SendBusy, 0);
    EXPECT_FALSE(g.form->cbSend->isChecked());
    EXPECT_TRUE(g.form->Timer_cbSend->Enabled()) << "the pause timer is not touched";
    EXPECT_EQ(g.StatusHistory().last(), QStringLiteral("0"));
}

TEST(ConnectionStates, UnreachableThenCheckSucceeds)
{
    Gateway g;
    g.Connect();
    // Saved so that the address can be restored after the failed connect.
    const QString good = g.form->Engine().Session().HTTPRIOConnect.WSDLLocation;
    breakConnectionCheck(g);
    g.form->btnConnectClick();
    expectLook(g, kUnreachable);
    g.form->Engine().Session().HTTPRIOConnect.WSDLLocation = good;
    // The periodic check alone, with the address good again, brings back the full connected look.
    g.form->TimerCheckWebTimer();
    expectLook(g, kConnected);
}

TEST(ConnectionStates, CheckWhileDisconnectedChangesNothing)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    g.form->btnDisconnectClick();
    const QStringList before = g.StatusHistory();
    g.form->TimerCheckWeb->SetEnabled(true);  // a tick that was already due
    // Called directly: while the user is disconnected it returns false and leaves the timer, the
    // button and the status as they were.
    EXPECT_FALSE(g.form->ConnectToService());
    EXPECT_TRUE(g.form->TimerCheckWeb->Enabled());
    EXPECT_TRUE(g.form->ConnectButtonShown());
    EXPECT_EQ(g.StatusHistory(), before);
}

TEST(ConnectionStates, BusyPassKeepsTheMainTimerStopped)
{
    Gateway g;
    g.Connect();
    // A pass that is already busy: connecting starts the inbox timer but not the main one, so no
    // second pass begins.
    g.form->Engine().SendBusy = 1;
    g.form->btnConnectClick();
    EXPECT_FALSE(g.form->TimerMain->Enabled());
    EXPECT_TRUE(g.form->TimerRecSms->Enabled());
}

TEST(ConnectionStates, IntervalThatIsNoNumberBecomesTwentyAndStillConnects)
{
    Gateway g;
    g.Connect();
    // setText bypasses the numeric box's own checks and leaves a value that is no number;
    // connecting falls back to 20 seconds, an interval of 20000 ms.
    g.form->EdtReadSec->setText(QString());  // emptied behind the box's back
    g.form->btnConnectClick();
    EXPECT_EQ(g.form->EdtReadSec->GetText(), QStringLiteral("20"));
    EXPECT_EQ(g.form->TimerRecSms->Interval(), 20000);
    expectLook(g, kConnected);
}

TEST(ConnectionStates, DisconnectHandledDuringTheCheckGoesOffline)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    // The operator's press waits in the event queue when the periodic check begins.
    QMetaObject::invokeMethod(
        g.form.get(), [&g] { g.form->btnDisconnectClick(); }, Qt::QueuedConnection);
    g.form->Engine().UserDisconnected = false;  // the check itself starts while still connected
    // A tick that was already due, as if the timer had fired.
    g.form->TimerCheckWeb->SetEnabled(true);
    // processEvents inside the check runs the queued disconnect, which sets both flags;
    // the check must then show the offline balloon and leave its timer stopped.
    g.form->ConnectToService();
    EXPECT_TRUE(g.form->Engine().ServiceDown);
    EXPECT_TRUE(g.form->Engine().OfflineMode);
    EXPECT_FALSE(g.form->TimerCheckWeb->Enabled());
    EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Text, QStringLiteral("ورود به صورت Offline"));
    EXPECT_TRUE(g.form->ConnectButtonShown());
}

TEST(ConnectionStates, ProxyIsReadOnlyWhenAButtonIsPressed)
{
    Gateway g;
    g.db.exec(QStringLiteral("INSERT INTO Sms_Setup (Proxy_Use, Proxy_IP, Proxy_Port, Proxy_UserName, Proxy_Password) "
                             "VALUES (1, '127.0.0.1', 3128, 'u', 'p')"));
    // The row's proxy settings load on the button press, not in Connect(): before the press
    // ProxyUse is 0, after it the host and port join as host:port.
    g.Connect();
    EXPECT_EQ(g.form->Engine().ProxyUse, 0);
    EXPECT_TRUE(g.form->Engine().ProxyHost.isEmpty());
    g.form->btnConnectClick();
    EXPECT_EQ(g.form->Engine().ProxyUse, 1);
    EXPECT_EQ(g.form->Engine().ProxyHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(g.form->Engine().ProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(g.form->Engine().Session().HTTPRIOConnect.Proxy, QStringLiteral("127.0.0.1:3128"));
    // With Proxy_Use cleared, the disconnect reloads the row: NULL reads as 0 and the password is
    // emptied.
    g.db.exec(QStringLiteral("UPDATE Sms_Setup SET Proxy_Use = NULL"));
    g.form->btnDisconnectClick();
    EXPECT_EQ(g.form->Engine().ProxyUse, 0);
    EXPECT_TRUE(g.form->Engine().ProxyPassword.isEmpty());
}

TEST(ConnectionStates, CheckSucceedsWithTheProviderDown)
{
    Gateway g;
    // With the simulated provider stopped, the check still succeeds, so it does not depend on the
    // provider answering.
    g.sim.Stop();
    g.Connect();
    g.form->btnConnectClick();
    expectLook(g, kConnected);
}

// The balloon of a failed check keeps the system's text (the internet connection), while the
// status bar and the log line beside it name what really failed.
TEST(ConnectionStates, FailedCheckNamesItsCauseBesideTheBalloon)
{
    // Each case breaks one thing and gives the start of the status text and a fragment that text
    // must carry.
    const struct {
        const char* name;
        std::function<void(Gateway&)> breakIt;
        const char* cause;  // the start of the status text
        const char* detail;  // a part of it
    } cases[] = {
        {"provider address", breakConnectionCheck, "the provider call failed: ", "not an address"},
        {"database",
            [](Gateway& g) { g.db.exec(QStringLiteral("ALTER TABLE Str_Config RENAME TO Str_Config_away")); },
            "the database: ", "Str_Config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gateway g;
        g.Connect();
        c.breakIt(g);
        try {
            g.form->btnConnectClick();
        } catch (...) {
            // The status write of the failure branch is not guarded (it goes to the caller).
        }
        // Panel 1 of the status bar carries the cause text.
        const QString status = g.form->StatusBar1->PanelText(1);
        EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.cause))) << status.toStdString();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.detail))) << status.toStdString();
        EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Text,
            QStringLiteral("ارتباط با سرويس برقرار نمي باشد\r\nلطفا اتصال به اينترنت را بررسي نماييد"));
    }
}
