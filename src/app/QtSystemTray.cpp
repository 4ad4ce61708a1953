/*
 * Adapts the toolkit's tray icon to the platform's SystemTray interface: each setter goes through
 * icon(), which builds the QSystemTrayIcon on first use and wires its activation to OnActivated,
 * so no icon exists until something is set or shown.
 */
#include "app/QtSystemTray.h"
#include <QMenu>
#include <QSystemTrayIcon>

QtSystemTray::QtSystemTray() = default;
QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QSystemTrayIcon& QtSystemTray::icon()
{
    // Created lazily and only once; the connection is made at the same time, so it is never added
    // twice.
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
            // Only a double click or a plain trigger calls OnActivated, and only when one is set;
            // context-menu and middle clicks are ignored.
            if ((r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) && OnActivated)
                OnActivated();
        });
    }
    return *m_icon;
}

void QtSystemTray::SetIcon(const QIcon& i)
{
    icon().setIcon(i);
}

void QtSystemTray::SetToolTip(const QString& tip)
{
    icon().setToolTip(tip);
}

void QtSystemTray::SetMenu(QMenu* menu)
{
    icon().setContextMenu(menu);
}

void QtSystemTray::SetVisible(bool visible)
{
    icon().setVisible(visible);
}

void QtSystemTray::ShowMessage(const QString& title, const QString& text, BalloonIcon kind, int milliseconds)
{
    // None and any kind not listed keep NoIcon; Error maps to the toolkit's Critical icon.
    QSystemTrayIcon::MessageIcon qi = QSystemTrayIcon::NoIcon;
    switch (kind) {
    case BalloonIcon::Information: qi = QSystemTrayIcon::Information; break;
    case BalloonIcon::Warning: qi = QSystemTrayIcon::Warning; break;
    case BalloonIcon::Error: qi = QSystemTrayIcon::Critical; break;
    case BalloonIcon::None: break;
    }
    icon().showMessage(title, text, qi, milliseconds);
}
