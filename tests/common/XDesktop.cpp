/*
 * Runs a private X desktop for tests and queries it with command-line X tools. The constructor
 * starts Xvfb and reads the display number it prints. With a panel, it also starts openbox and
 * tint2 on that display. Each StartedProcess ends its own process when the XDesktop goes. Run and
 * the window queries built on it launch a tool with DISPLAY set to this display and parse its
 * standard output.
 */
#include "XDesktop.h"
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <csignal>

StartedProcess::~StartedProcess()
{
    // Only a running process is signalled. SIGTERM lets it exit by itself, and QProcess::kill
    // follows if five seconds pass.
    if (p->state() == QProcess::Running) {
        ::kill(pid_t(p->processId()), SIGTERM);
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QString XDesktop::Tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is installed by scripts/setup";
    return path;
}

XDesktop::XDesktop(bool withPanel)
{
    // The X server picks a free display and tells its number.
    m_xvfb.p->start(Tool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                      QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")});
    // If Xvfb prints nothing within 20 seconds, m_display stays empty and Ready() is false.
    if (!m_xvfb.p->waitForReadyRead(20000))
        return;
    // Xvfb writes the bare number to descriptor 1, for example "99" plus a newline, which becomes
    // ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.p->readLine()).trimmed();
    if (!withPanel)
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_wm.p->setProcessEnvironment(env);
    m_wm.p->start(Tool("openbox"), {});
    m_panel.p->setProcessEnvironment(env);
    // tint2's own configuration: a panel of 30 px at the bottom with a tray at its right.
    m_panel.p->start(Tool("tint2"), {});
}

QString XDesktop::Run(const QString& program, const QStringList& args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList XDesktop::WindowsNamed(const QString& nameRegex) const
{
    // xdotool prints one window id per line. Empty lines are dropped, so no match gives an empty
    // list.
    return Run(Tool("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), nameRegex})
        .split('\n', Qt::SkipEmptyParts);
}

QStringList XDesktop::WindowsOf(qint64 pid) const
{
    return Run(Tool("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

QRect XDesktop::ClientOf(const QString& id) const
{
    const QString info = Run(Tool("xwininfo"), {QStringLiteral("-id"), id});
    // Each field is read from xwininfo's "key: number" lines. A field that is not found gives 0,
    // since an empty capture converts to 0.
    const auto value = [&info](const char* key) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return m.captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}
