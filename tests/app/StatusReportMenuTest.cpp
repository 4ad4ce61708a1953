// The tray menu's status report: above the exit, the status page in the desktop's browser, a
// message while the page is off.
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "common/RecordedDialogs.h"
#include "util/IniFile.h"
#include <QMenu>
#include "common/FreePort.h"
#include <gtest/gtest.h>


TEST(StatusReportMenu, AboveTheExitAndOpensThePageInTheBrowser)
{
    Gateway g;
    const quint16 port = FreeLoopbackPort();
    // The Listen value is written before Start, and the expected page address is built from the
    // same free loopback port.
    IniFile(g.db.folder() + QStringLiteral("InitPrg.ini"))
        .WriteString(QStringLiteral("Status"), QStringLiteral("Listen"), QStringLiteral("127.0.0.1:%1").arg(port));
    g.Start();
    // Timers are stopped so that no tick runs while the test checks the menu; only the click acts.
    g.StopTimers();
    TFrmMain& f = *g.form;
    const QList<QAction*> items = f.PopupMenu1->actions();
    const qsizetype report = items.indexOf(f.N6);
    ASSERT_GE(report, 0);
    // value() gives a null pointer past the end, so an N6 that is the menu's last item fails this
    // check instead of reading out of range.
    EXPECT_EQ(items.value(report + 1), f.N1) << "right above the exit";
    EXPECT_EQ(f.N6->text(), QStringLiteral("گزارش وضعيت"));
    f.N6->trigger();
    ASSERT_EQ(g.platform.helpViewer().opened.size(), 1);
    EXPECT_EQ(g.platform.helpViewer().opened[0], QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    EXPECT_TRUE(RecordedDialogs().isEmpty());
}

TEST(StatusReportMenu, WhileThePageIsOffItSaysHowToTurnItOn)
{
    Gateway g;
    g.Start();
    g.StopTimers();
    // Clearing the recorded dialogs leaves only what the click shows, so the count of one is the
    // message alone.
    RecordedDialogs().clear();
    g.form->N6->trigger();
    EXPECT_TRUE(g.platform.helpViewer().opened.isEmpty());
    ASSERT_EQ(RecordedDialogs().size(), 1);
    // No Listen key is written here, so the message must carry the setting text to add.
    EXPECT_TRUE(RecordedDialogs()[0].text.contains(QStringLiteral("Listen=127.0.0.1:8095")));
}
