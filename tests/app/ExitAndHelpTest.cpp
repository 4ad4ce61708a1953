// The exit question, the help key and the menu items that open windows.
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include "util/IniFile.h"
#include <gtest/gtest.h>

// The responder answers every dialog with mrCancel, and that alone is what makes this a refusal:
// no process end is recorded, the main timer keeps running, and the connect button stays hidden
// because btnConnectClick had connected first.
TEST(Exit, AnsweredNoChangesNothing)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    DialogScript::setResponder([](const DialogRecord&) { return int(mrCancel); });
    g.form->N1Click();
    EXPECT_TRUE(g.platform.processEnd().codes.isEmpty());
    EXPECT_TRUE(g.form->TimerMain->Enabled());
    EXPECT_FALSE(g.form->ConnectButtonShown());
    // The last recorded dialog is the exit question: a warning icon and two captions in this
    // order.
    const DialogRecord& q = RecordedDialogs().last();
    EXPECT_EQ(q.text, QStringLiteral("آيا از سيستم خارج مي شويد ؟"));
    EXPECT_EQ(q.buttonCaptions, QStringList({QStringLiteral("بلي"), QStringLiteral("خير")}));
    EXPECT_EQ(q.icon, int(mtWarning));
}

TEST(Exit, AnsweredYesDisconnectsSavesAndEnds)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    // No responder is set here, so the question gets the recorded dialogs' own answer. The checks
    // below are those of a confirmed exit: one end with code 0, SMS_Status stored as "0", and the
    // engine marked as disconnected by the user.
    g.form->N1Click();
    EXPECT_EQ(g.platform.processEnd().codes, QList<int> {0});
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
    EXPECT_TRUE(g.form->Engine().UserDisconnected);
    // The exit writes the interval back to InitPrg.ini even though this test never loaded the
    // settings.
    IniFile ini(g.db.folder() + QStringLiteral("InitPrg.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QString()), QStringLiteral("20"));
}

TEST(Exit, AnsweredYesEndsEvenWithTheDatabaseGone)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    // With both tables gone, the exit's database writes fail. The end with code 0 must still be
    // recorded.
    g.db.exec(QStringLiteral("DROP TABLE Str_Config"));
    g.db.exec(QStringLiteral("DROP TABLE Sms_Setup"));
    g.form->N1Click();
    EXPECT_EQ(g.platform.processEnd().codes, QList<int> {0});
}

TEST(Help, F1OpensTheTopicWhateverTheModifiers)
{
    Gateway g;
    QDir().mkpath(g.db.folder() + QStringLiteral("Help"));
    QFile page(g.db.folder() + QStringLiteral("Help/SMSServer_Quorvane.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    g.form->HelpTopic = QStringLiteral("SMSServer_Quorvane.html");
    // Ctrl+F1 still opens the page, while F2 opens nothing, so exactly one URL reaches the viewer.
    g.form->FormKeyDown(Qt::Key_F1, Qt::ControlModifier);
    g.form->FormKeyDown(Qt::Key_F2, Qt::NoModifier);
    const QList<QUrl>& opened = g.platform.helpViewer().opened;
    ASSERT_EQ(opened.size(), 1);
    // The topic is looked up under the Help folder beside the database, as this suffix shows.
    EXPECT_TRUE(opened.first().toLocalFile().endsWith(QStringLiteral("Help/SMSServer_Quorvane.html")));
}

// A missing page says so; a page that is there but that no program of the desktop shows says
// that no viewer is installed.
TEST(Help, MissingPageOrViewerShowsItsPersianNotice)
{
    const struct {
        const char* name;
        const char* topic;
        bool viewerOpens;
        int viewerAsked;
        const char* notice;
    } cases[] = {
        {"missing page", "nowhere.html", true, 0, "فايل راهنما موجود نمي باشد !"},
        {"viewer cannot open", "SMSServer_Quorvane.html", false, 1, "برنامه اي براي نمايش راهنما نصب نشده است"},
    };
    // Each case gets a fresh gateway, so RecordedDialogs holds only that case's notice. The page
    // exists but is empty in both cases. A missing page never reaches the viewer (0 asks), while a
    // present page is offered once to a viewer that refuses it.
    for (const auto& c : cases) {
        Gateway g;
        QDir().mkpath(g.db.folder() + QStringLiteral("Help"));
        QFile page(g.db.folder() + QStringLiteral("Help/SMSServer_Quorvane.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.close();
        g.platform.helpViewer().canOpen = c.viewerOpens;
        g.form->HelpTopic = QString::fromUtf8(c.topic);
        g.form->FormKeyDown(Qt::Key_F1, Qt::NoModifier);
        EXPECT_EQ(g.platform.helpViewer().opened.size(), c.viewerAsked) << c.name;
        ASSERT_EQ(RecordedDialogs().size(), 1) << c.name;
        EXPECT_EQ(RecordedDialogs().last().text, QString::fromUtf8(c.notice)) << c.name;
        EXPECT_EQ(RecordedDialogs().last().buttonCaptions, QStringList({QStringLiteral("تاييد")})) << c.name;
    }
}

TEST(Window, CloseHidesIntoTheTrayAndDoubleClickRestores)
{
    Gateway g;
    g.form->show();
    // close() returns false: the close is refused and the window only hides, and the tray icon's
    // double click shows it again.
    EXPECT_FALSE(g.form->close());
    EXPECT_TRUE(g.form->isHidden());
    g.form->CoolTrayIcon1DblClick();
    EXPECT_FALSE(g.form->isHidden());
}
