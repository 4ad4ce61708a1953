// The main window on a real X desktop: Xvfb with a window manager (openbox) and a panel with a
// tray (tint2) at the bottom. The window's whole frame (title bar and borders) stands inside the
// screen's available area, in its bottom-right corner, and the tray icon stays visible beside it.
// The placement rule itself by a table of desktops.
#include "app/WindowPlacement.h"
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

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
QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is installed by scripts/setup";
    return path;
}

// A process of the desktop, ended by its PID when the test ends.
struct Started {
    std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
    ~Started()
    {
        if (p->state() == QProcess::Running) {
            ::kill(pid_t(p->processId()), SIGTERM);
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
};

QString run(const QString& display, const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<int> numbers(const QString& text)
{
    QList<int> n;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("-?\\d+")).globalMatch(text);
    while (it.hasNext())
        n << it.next().captured().toInt();
    return n;
}

// The window's client area in root coordinates (xwininfo's absolute corner and size).
QRect clientOf(const QString& display, const QString& id)
{
    const QString info = run(display, tool("xwininfo"), {QStringLiteral("-id"), id});
    const auto value = [&info](const char* key) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return m.captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}
}

TEST(WindowPlacement, OnADesktopWithAPanelTheFrameStaysInsideTheAvailableAreaAndTheTrayVisible)
{
    // The X server picks a free display and tells its number.
    Started xvfb;
    xvfb.p->start(tool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                    QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.p->waitForReadyRead(20000));
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.p->readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);

    Started wm;
    wm.p->setProcessEnvironment(env);
    wm.p->start(tool("openbox"), {});
    Started panel;
    panel.p->setProcessEnvironment(env);
    // tint2's own configuration: a panel of 30 px at the bottom with a tray at its right.
    panel.p->start(tool("tint2"), {});
    QList<int> workArea;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        workArea = numbers(run(display, tool("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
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
        const QString found = run(display, tool("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                 QStringLiteral("--name"), QStringLiteral("^کوروان-")});
        id = found.split('\n', Qt::SkipEmptyParts).value(0);
        if (!id.isEmpty()) {
            client = clientOf(display, id);
            extents = numbers(run(display, tool("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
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
    const QString trayIcons = run(display, tool("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(gateway.processId())});
    bool trayIconSeen = false;
    for (const QString& icon : trayIcons.split('\n', Qt::SkipEmptyParts)) {
        const QRect r = clientOf(display, icon);
        if (r.width() > 40 || r.top() < available.bottom())
            continue;  // not the tray icon
        trayIconSeen = true;
        EXPECT_FALSE(r.intersects(frame)) << "the window covers the tray icon";
    }
    EXPECT_TRUE(trayIconSeen) << trayIcons.toStdString();
    ProgramCopy::stop(gateway);
}
