// The main window on a real X desktop: Xvfb with a window manager (openbox) and a panel with a
// tray (tint2) at the bottom. The window's whole frame (title bar and borders) stands inside the
// screen's available area, in its bottom-right corner, and the tray icon stays visible beside it.
// The placement rule itself by a table of desktops.
#include "app/WindowPlacement.h"
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include "common/XDesktop.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

TEST(WindowPlacement, FrameInTheBottomRightCornerOfTheAvailableArea)
{
    const struct {
        const char* desktop;
        QRect available;
        QSize frame;
        QPoint topLeft;
    } cases[] = {
        {"no panel", QRect(0, 0, 1024, 768), QSize(209, 327), QPoint(815, 441)},
        {"panel of 30 px at the bottom", QRect(0, 0, 1024, 738), QSize(209, 327), QPoint(815, 411)},
        {"panel at the right", QRect(0, 0, 984, 768), QSize(209, 327), QPoint(775, 441)},
        {"panel at the top", QRect(0, 28, 1024, 740), QSize(209, 327), QPoint(815, 441)},
        {"second screen to the right", QRect(1920, 0, 1280, 994), QSize(207, 304), QPoint(2993, 690)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BottomRightPlacement(c.available, c.frame), c.topLeft) << c.desktop;
}

namespace {
QList<int> numbers(const QString& text)
{
    QList<int> n;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("-?\\d+")).globalMatch(text);
    while (it.hasNext())
        n << it.next().captured().toInt();
    return n;
}
}

TEST(WindowPlacement, OnADesktopWithAPanelTheFrameStaysInsideTheAvailableAreaAndTheTrayVisible)
{
    XDesktop desktop(true);
    ASSERT_TRUE(desktop.Ready());
    const QString display = desktop.Display();
    const QString xprop = XDesktop::Tool("xprop");
    QList<int> workArea;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        workArea = numbers(desktop.Run(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
        if (workArea.size() >= 4 && workArea[3] < 768)
            break;
        QThread::msleep(100);
    }
    ASSERT_GE(workArea.size(), 4);
    const QRect available(workArea[0], workArea[1], workArea[2], workArea[3]);
    ASSERT_LT(available.height(), 768) << "the panel reserves its strip";

    ProviderSim sim;
    ProgramCopy copy;
    copy.PrepareRunnable(sim);
    QProcess gateway;
    copy.start(gateway);
    QProcessEnvironment genv = gateway.processEnvironment();
    gateway.close();
    genv.insert(QStringLiteral("DISPLAY"), display);
    genv.remove(QStringLiteral("QT_QPA_PLATFORM"));
    gateway.setProcessEnvironment(genv);
    gateway.start(copy.folder() + copy.program, {});
    ASSERT_TRUE(gateway.waitForStarted(5000));

    // The main window, once the window manager has framed it and the program has placed it.
    QString id;
    QRect client;
    QList<int> extents;
    QRect frame;
    t.restart();
    while (t.elapsed() < 30000) {
        id = desktop.WindowsNamed(QStringLiteral("^کوروان-")).value(0);
        if (!id.isEmpty()) {
            client = desktop.ClientOf(id);
            extents = numbers(desktop.Run(xprop, {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
            if (extents.size() == 4) {
                frame = client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
                if (available.contains(frame) && frame.bottomRight() == available.bottomRight())
                    break;
            }
        }
        QThread::msleep(200);
    }
    ASSERT_FALSE(id.isEmpty()) << "no main window appeared";
    EXPECT_EQ(client.size(), QSize(207, 304));
    ASSERT_EQ(extents.size(), 4);
    EXPECT_GT(extents[2], 0) << "a title bar";
    EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height() << " outside the available area";
    EXPECT_EQ(frame.bottomRight(), available.bottomRight());

    // The tray icon: in the panel, not under the window.
    const QStringList trayIcons = desktop.WindowsOf(gateway.processId());
    bool trayIconSeen = false;
    for (const QString& icon : trayIcons) {
        const QRect r = desktop.ClientOf(icon);
        if (r.width() > 40 || r.top() < available.bottom())
            continue;  // not the tray icon
        trayIconSeen = true;
        EXPECT_FALSE(r.intersects(frame)) << "the window covers the tray icon";
    }
    EXPECT_TRUE(trayIconSeen) << trayIcons.join(' ').toStdString();
    ProgramCopy::stop(gateway);
}
