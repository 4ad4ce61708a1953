// The exit question, the help key and the menu items that open windows.
#include "common/Gateway.h"
#include "app/TFrmMain.h"
#include "platform/HelpViewer.h"
#include "util/Dialogs.h"
#include "util/IniFile.h"
#include <gtest/gtest.h>
#include <QUrl>

TEST(Exit, AnsweredNoChangesNothing)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    DialogScript::setResponder([](const DialogRecord&) { return int(mrCancel); });
    g.form->N1Click();
    EXPECT_EQ(g.endedWith, -1);
    EXPECT_TRUE(g.form->TimerMain->Enabled());
    EXPECT_FALSE(g.form->ConnectButtonShown());
    const DialogRecord& q = DialogScript::history().last();
    EXPECT_EQ(q.text, QStringLiteral("آيا از سيستم خارج مي شويد ؟"));
    EXPECT_EQ(q.buttonCaptions, QStringList({QStringLiteral("بلي"), QStringLiteral("خير")}));
    EXPECT_EQ(q.icon, int(mtWarning));
}

TEST(Exit, AnsweredYesDisconnectsSavesAndEnds)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    g.form->N1Click();
    EXPECT_EQ(g.endedWith, 0);
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
    EXPECT_TRUE(g.form->Engine().UserDisconnected);
    IniFile ini(g.db.folder() + QStringLiteral("InitPrg.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QString()), QStringLiteral("20"));
}

TEST(Exit, AnsweredYesEndsEvenWithTheDatabaseGone)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    g.db.exec(QStringLiteral("DROP TABLE Str_Config"));
    g.db.exec(QStringLiteral("DROP TABLE Sms_Setup"));
    g.form->N1Click();
    EXPECT_EQ(g.endedWith, 0);
}

TEST(Help, F1OpensTheTopicWhateverTheModifiers)
{
    Gateway g;
    QList<QUrl> opened;
    HelpViewer::setOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    QDir().mkpath(g.db.folder() + QStringLiteral("Help"));
    QFile page(g.db.folder() + QStringLiteral("Help/SMSServer_Quorvane.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    g.form->HelpTopic = QStringLiteral("SMSServer_Quorvane.html");
    g.form->FormKeyDown(Qt::Key_F1, Qt::ControlModifier);
    g.form->FormKeyDown(Qt::Key_F2, Qt::NoModifier);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toLocalFile().endsWith(QStringLiteral("Help/SMSServer_Quorvane.html")));
}

TEST(Help, MissingPageShowsThePersianNotice)
{
    Gateway g;
    HelpViewer::resetOpener();
    g.form->HelpTopic = QStringLiteral("nowhere.html");
    g.form->FormKeyDown(Qt::Key_F1, Qt::NoModifier);
    ASSERT_FALSE(DialogScript::history().isEmpty());
    EXPECT_EQ(DialogScript::history().last().text, QStringLiteral("فايل راهنما موجود نمي باشد !"));
    EXPECT_EQ(DialogScript::history().last().buttonCaptions, QStringList({QStringLiteral("تاييد")}));
}

TEST(Window, CloseHidesIntoTheTrayAndDoubleClickRestores)
{
    Gateway g;
    g.form->show();
    EXPECT_FALSE(g.form->close());
    EXPECT_TRUE(g.form->isHidden());
    g.form->CoolTrayIcon1DblClick();
    EXPECT_FALSE(g.form->isHidden());
}
