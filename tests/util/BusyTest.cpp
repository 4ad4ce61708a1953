/*
 * Tests TQlxBusy, a busy indicator whose public fields describe a dialog that Show builds, or
 * reuses if one is open, and Hide lets go of. The dialog carries an optional animation label and a
 * message label. Hide clears the pointer at once, but the window stays open until MinDuration has
 * passed since Show, without blocking the caller.
 */
#include "UtilTestSupport.h"
#include "components/TQlxBusy.h"
#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <gtest/gtest.h>

namespace {
// TESSALY_SOURCE_DIR comes from the build, so the animation is read from the source tree.
const QString kAnimation = QStringLiteral(TESSALY_SOURCE_DIR "/resources/Internet.avi");

// The start-up's settings of the main window's busy indicator.
void startupSettings(TQlxBusy& busy)
{
    busy.DlgColor = Qt::white;
    busy.DlgWidth = 250;
    busy.DlgHeight = 120;
    busy.DlgPosition = TQlxBusy::appCustom;
    busy.MinDuration = 50;
    busy.AVIFileName = kAnimation;
    busy.Message1 = QString::fromUtf8("در حال برقراري ارتباط با وب سرويس ...");
    busy.DlgLeft = 700;
    busy.DlgTop = 500;
}

TEST(TQlxBusy, ShowsTheStartupDialog)
{
    TQlxBusy busy;
    startupSettings(busy);
    busy.Show();
    QWidget* dlg = busy.dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->size(), QSize(250, 120));
    EXPECT_EQ(dlg->pos(), QPoint(700, 500));
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* animate = dlg->findChild<QLabel*>(QStringLiteral("Animate"));
    ASSERT_NE(animate, nullptr);
    ASSERT_NE(animate->movie(), nullptr);
    EXPECT_EQ(animate->movie()->state(), QMovie::Running);
    auto* message = dlg->findChild<QLabel*>(QStringLiteral("lblMessage1"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), busy.Message1);
    EXPECT_EQ(message->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(message->font().pointSize(), 8);
    // With only Message1 set, no lblMessage2 label exists.
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("lblMessage2")), nullptr);

    busy.Show();  // a second Show keeps the same dialog
    EXPECT_EQ(busy.dialog(), dlg);
}

TEST(TQlxBusy, MissingAnimationLeavesItOut)
{
    TQlxBusy busy;
    startupSettings(busy);
    // A missing animation file only drops the Animate label; the dialog is still built.
    busy.AVIFileName = QStringLiteral("/nonexistent/Internet.avi");
    busy.Show();
    ASSERT_NE(busy.dialog(), nullptr);
    EXPECT_EQ(busy.dialog()->findChild<QLabel*>(QStringLiteral("Animate")), nullptr);
}

TEST(TQlxBusy, HideWaitsForTheMinimumDurationWithoutBlocking)
{
    TQlxBusy busy;
    startupSettings(busy);
    busy.MinDuration = 400;
    QElapsedTimer sinceShow;
    sinceShow.start();
    busy.Show();
    QPointer<QWidget> dlg = busy.dialog();
    busy.Hide();
    // QPointer turns null when the dialog is deleted, which the wait detects; the 390 ms bound
    // leaves 10 ms of slack under MinDuration 400.
    EXPECT_EQ(busy.dialog(), nullptr);  // forgotten at once
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());  // but still open
    EXPECT_TRUE(utiltest::waitUntil([&] { return dlg.isNull(); }, 5000));
    EXPECT_GE(sinceShow.elapsed(), 390);
}

TEST(TQlxBusy, HideWithoutDialogDoesNothing)
{
    TQlxBusy busy;
    busy.Hide();
    EXPECT_EQ(busy.dialog(), nullptr);
}

TEST(TQlxBusy, ScreenCentreBecomesCustomOncePlaced)
{
    TQlxBusy busy;
    busy.Message1 = QStringLiteral("x");
    busy.DlgTop = 10;
    busy.Show();
    ASSERT_NE(busy.dialog(), nullptr);
    // Only DlgTop is set, and the dialog lands at x 0, y 10: the untouched left is used as given
    // rather than a centred position.
    EXPECT_EQ(busy.dialog()->pos(), QPoint(0, 10));
}
}
