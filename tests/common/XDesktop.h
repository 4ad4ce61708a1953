#pragma once
// An X desktop of a test's own: Xvfb on a display it picks, optionally with a window manager
// (openbox) and a panel with a tray (tint2), every process ended by its PID when the test ends;
// and the X tools (xdotool, xprop, xwininfo) run against it.
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

// A process of the desktop, ended by its PID (SIGTERM, then SIGKILL) when it goes.
struct StartedProcess {
    std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
    ~StartedProcess();
};

class XDesktop {
public:
    // Starts Xvfb (1024x768); with `withPanel`, openbox and tint2 too. Check Ready().
    explicit XDesktop(bool withPanel);
    bool Ready() const { return !m_display.isEmpty(); }
    QString Display() const { return m_display; }

    // The path of an installed tool (scripts/setup installs them); a test failure when missing.
    static QString Tool(const char* name);
    // Runs `program` on this display; its standard output.
    QString Run(const QString& program, const QStringList& args) const;
    // The visible windows whose name matches `nameRegex` (xdotool's ids), or of process `pid`.
    QStringList WindowsNamed(const QString& nameRegex) const;
    QStringList WindowsOf(qint64 pid) const;
    // A window's client area in root coordinates.
    QRect ClientOf(const QString& id) const;

private:
    StartedProcess m_xvfb, m_wm, m_panel;
    QString m_display;
};
