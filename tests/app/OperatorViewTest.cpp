// What the work cycle tells the operator, as the window shows it: the status panel, the progress
// bar, the tray's balloons and looks, the sounds, the message boxes and the pause switch. The
// passes are tested through the engine for what they tell; this is the window's side of it.
#include "app/TFrmMain.h"
#include "app/TGradProgress.h"
#include "app/TStatusBar.h"
#include "common/Gateway.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

// Panel 1 carries the status text, an empty one included. The pending count is shown in
// parentheses, 37 as "(37)".
TEST(OperatorView, StatusProgressAndPendingCountLandInTheirControls)
{
    Gateway g;
    TFrmMain& f = *g.form;
    for (const QString& text : {QStringLiteral("checking the delivery states"), QString()}) {
        f.SetStatusText(text);
        EXPECT_EQ(f.StatusBar1->PanelText(1), text);
    }
    f.SetProgressMax(100);
    f.SetProgress(42);
    EXPECT_EQ(f.Gauge1->MaxValue(), 100);
    EXPECT_EQ(f.Gauge1->Position(), 42);
    f.ShowPendingCount(37);
    EXPECT_EQ(f.LbSmsSafSend->text(), QStringLiteral("(37)"));
}

TEST(OperatorView, AFailuresCauseStandsBesideTheStatusTextWhileItLasts)
{
    Gateway g;
    TFrmMain& f = *g.form;
    f.show();
    f.SetStatusText(QStringLiteral("Error In TimeOut Server Check."));
    // The cause goes to panel 0, a label named Panel0 that is visible only while a cause is set.
    // An empty cause hides it again, and panel 1 keeps the cycle's text throughout.
    f.ShowFailureCause(QStringLiteral("the provider did not answer in time"));
    QLabel* cause = f.StatusBar1->findChild<QLabel*>(QStringLiteral("Panel0"));
    ASSERT_NE(cause, nullptr);
    EXPECT_TRUE(cause->isVisible());
    EXPECT_EQ(f.StatusBar1->PanelText(0), QStringLiteral("the provider did not answer in time"));
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Error In TimeOut Server Check.")) << "the cycle's text stays";
    f.ShowFailureCause(QString());
    EXPECT_FALSE(cause->isVisible());
}

TEST(OperatorView, ABalloonReachesTheTrayCutToWhatATrayShows)
{
    struct Case {
        QString title, text;
        TBalloonHintIcon icon;
        int seconds;
    };
    // The third row is over both limits: 80 title characters become 63 and 6000 text characters
    // become 255. The shorter rows pass whole, an empty title included. Icon and seconds pass
    // unchanged.
    const Case cases[] = {
        {QStringLiteral("Qalix SMS"), QStringLiteral("the inbox failed"), bitError, 10},
        {QString(), QStringLiteral("before"), bitNone, 1},
        {QString(80, u't'), QString(6000, u'x'), bitInfo, 20},
    };
    Gateway g;
    TFrmMain& f = *g.form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.left(20).toStdString());
        // The count is taken before each call, so every row on the shared gateway must add exactly
        // one balloon to the platform's tray.
        const qsizetype shown = g.platform.tray().balloons.size();
        f.ShowBalloon(c.title, c.text, c.icon, c.seconds);
        const BalloonRecord& b = f.CoolTrayIcon1->LastBalloon();
        EXPECT_EQ(b.Title, c.title.left(63));
        EXPECT_EQ(b.Text, c.text.left(255));
        EXPECT_EQ(b.Icon, c.icon);
        EXPECT_EQ(b.Seconds, c.seconds);
        EXPECT_EQ(g.platform.tray().balloons.size(), shown + 1);
    }
}

TEST(OperatorView, EachTrayLookShowsItsIconsFromTheFirst)
{
    struct Case {
        TrayLook look;
        bool cycling;
    };
    Gateway g;
    TFrmMain& f = *g.form;
    for (const Case& c : {Case {TrayLook::Yellow, true}, Case {TrayLook::Normal, true}, Case {TrayLook::Yellow, false},
             Case {TrayLook::Normal, false}}) {
        SCOPED_TRACE(int(c.look) * 2 + int(c.cycling));
        // The index is set to 1 first, so the 0 checked below shows that every SetTrayLook call
        // restarts the icons. Yellow uses ImgTryYellow and Normal uses ImgTry, and cycling follows
        // the flag.
        f.CoolTrayIcon1->SetIconIndex(1);
        f.SetTrayLook(c.look, c.cycling);
        EXPECT_EQ(f.CoolTrayIcon1->IconList(), c.look == TrayLook::Yellow ? &f.ImgTryYellow : &f.ImgTry);
        EXPECT_EQ(f.CoolTrayIcon1->CycleIcons(), c.cycling);
        EXPECT_EQ(f.CoolTrayIcon1->IconIndex(), 0);
    }
}

TEST(OperatorView, SoundsPlayOnlyWithTheSoundSwitch)
{
    Gateway g;
    TFrmMain& f = *g.form;
    const QString wav = QStringLiteral("pMedia/SendSMSOK.wav");
    // With the switch off nothing is recorded. With it on, the file name is recorded exactly as
    // given.
    f.cbSound->setChecked(false);
    f.PlayNotification(wav);
    EXPECT_TRUE(g.platform.sound().played.isEmpty());
    f.cbSound->setChecked(true);
    f.PlayNotification(wav);
    EXPECT_EQ(g.platform.sound().played, QStringList {wav});
}

TEST(OperatorView, MessageAndErrorBoxesAreTheOperatorsDialogs)
{
    Gateway g;
    TFrmMain& f = *g.form;
    // MessageBox returns the recorded dialog's answer, mrOk for an mbOK box. Caption, text,
    // buttons and icon are recorded as passed.
    EXPECT_EQ(f.MessageBox(QStringLiteral("account"), QStringLiteral("no answer from the server"), mbOK, mtInformation),
        mrOk);
    f.ShowErrorBox(QStringLiteral("main tick failed"));
    ASSERT_EQ(RecordedDialogs().size(), 2);
    const DialogRecord& box = RecordedDialogs().first();
    EXPECT_EQ(box.caption, QStringLiteral("account"));
    EXPECT_EQ(box.text, QStringLiteral("no answer from the server"));
    EXPECT_EQ(box.buttons, mbOK);
    EXPECT_EQ(box.icon, mtInformation);
    // The error box is recorded second, with kind "error", and its text holds the given message.
    EXPECT_EQ(RecordedDialogs().last().kind, QStringLiteral("error"));
    EXPECT_TRUE(RecordedDialogs().last().text.contains(QStringLiteral("main tick failed")));
}

// The switch shows a pause the engine has already made: showing it runs no handler.
TEST(OperatorView, ThePauseSwitchShowsThePauseWithoutActingOnIt)
{
    Gateway g;
    TFrmMain& f = *g.form;
    // Showing the pause ticks cbSend, but it neither sets the engine's SendPaused nor enables
    // Timer_cbSend. Showing false unticks it again, so the setChecked(true) below is a real change
    // that reaches the handler.
    f.ShowSendPaused(true);
    EXPECT_TRUE(f.cbSend->isChecked());
    EXPECT_FALSE(f.Engine().SendPaused);
    EXPECT_FALSE(f.Timer_cbSend->Enabled());
    f.ShowSendPaused(false);
    EXPECT_FALSE(f.cbSend->isChecked());
    // The operator's own click is the engine's to act on.
    f.cbSend->setChecked(true);
    EXPECT_TRUE(f.Engine().SendPaused);
}
