// The tray icon on a desktop whose notification area comes after the program, and what the
// window's close does meanwhile.
#include "app/TFrmMain.h"
#include "common/Gateway.h"
#include "common/LogCapture.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
// A window built while the desktop has no notification area.
void rebuildWithoutTray(Gateway& g)
{
    g.form.reset();
    FakeSystemTray& tray = g.platform.tray();
    tray.available = false;
    tray.visible = false;
    tray.iconsSet = 0;
    tray.toolTip.clear();
    tray.menu = nullptr;
    tray.balloons.clear();
    g.form = std::make_unique<TFrmMain>(g.platform);
}

bool waitForTray(TFrmMain& f)
{
    QElapsedTimer t;
    t.start();
    while (!f.CoolTrayIcon1->InTray() && t.elapsed() < 4 * TCoolTrayIcon::TrayProbeInterval)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return f.CoolTrayIcon1->InTray();
}
}

TEST(Tray, AppearsAsSoonAsTheDesktopHasOneAndCloseMinimisesUntilThen)
{
    LogCapture log(Log::Level::Info);
    Gateway g;
    rebuildWithoutTray(g);
    FakeSystemTray& tray = g.platform.tray();
    TFrmMain& f = *g.form;
    f.show();

    // No tray: nothing reaches it, the window keeps its taskbar button, and close minimises.
    EXPECT_FALSE(f.CoolTrayIcon1->InTray());
    EXPECT_FALSE(tray.visible);
    EXPECT_EQ(tray.iconsSet, 0);
    EXPECT_FALSE(f.windowFlags().testFlag(Qt::Tool));
    const QString text = QStringLiteral("a balloon while there is no tray");
    f.ShowBalloon(QStringLiteral("Qalix SMS"), text, bitError, 10);
    EXPECT_TRUE(tray.balloons.isEmpty());
    EXPECT_EQ(f.CoolTrayIcon1->LastBalloon().Text, text);
    EXPECT_EQ(log.LinesWith(text).size(), 1) << "the balloon is in the log";
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible()) << "not hidden where nobody could reach it";
    EXPECT_TRUE(f.isMinimized());
    EXPECT_EQ(log.LinesWith(QStringLiteral("no notification area")).size(), 1);

    // The panel starts: the icon appears with everything set meanwhile, and close hides again.
    f.SetTrayLook(&f.ImgTryYellow, false);
    tray.available = true;
    ASSERT_TRUE(waitForTray(f)) << "the icon did not appear";
    EXPECT_TRUE(tray.visible);
    EXPECT_GT(tray.iconsSet, 0);
    EXPECT_EQ(tray.toolTip, QStringLiteral("Quorvane"));
    EXPECT_EQ(tray.menu, f.PopupMenu1);
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::Tool)) << "no taskbar button once the tray reaches the window";
    EXPECT_EQ(log.LinesWith(QStringLiteral("is there now")).size(), 1);
    f.showNormal();
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isHidden());
    tray.Activate();
    EXPECT_FALSE(f.isHidden()) << "a click on the icon brings the window back";
    f.ShowBalloon(QStringLiteral("Qalix SMS"), QStringLiteral("text"), bitInfo, 20);
    ASSERT_EQ(tray.balloons.size(), 1);
    EXPECT_EQ(tray.balloons.first().Icon, SystemTray::BalloonIcon::Information);
    EXPECT_EQ(tray.balloons.first().Milliseconds, 20000);
}

TEST(Tray, ATrayFromTheStartTakesTheIconAtOnce)
{
    Gateway g;
    EXPECT_TRUE(g.form->CoolTrayIcon1->InTray());
    EXPECT_TRUE(g.platform.tray().visible);
    EXPECT_TRUE(g.form->windowFlags().testFlag(Qt::Tool));
}

// The tray menu is drawn right to left: a short item's text stands at the right of its row (the
// long ones fill it).
TEST(Tray, MenuItemsStandAtTheRightOfTheirRows)
{
    Gateway g;
    QMenu* menu = g.form->PopupMenu1;
    menu->adjustSize();
    const QImage image = menu->grab().toImage();
    for (QAction* item : {g.form->N3, g.form->N1}) {
        SCOPED_TRACE(item->text().toStdString());
        // The row without the menu's frame around it.
        const QRect row = menu->actionGeometry(item).adjusted(3, 1, -3, -1);
        // The row's background is its most common colour; the text is what differs from it.
        QHash<QRgb, int> colours;
        for (int x = row.left(); x <= row.right(); ++x)
            ++colours[image.pixel(x, row.center().y())];
        QRgb background = 0;
        for (auto it = colours.cbegin(); it != colours.cend(); ++it)
            if (it.value() > colours.value(background))
                background = it.key();
        int left = row.right(), right = row.left();
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 80) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        ASSERT_LE(left, right) << "no text drawn";
        EXPECT_LT(row.right() - right, left - row.left()) << "text from " << left << " to " << right << " in a row from "
                                                           << row.left() << " to " << row.right();
    }
}
