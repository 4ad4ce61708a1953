#pragma once
// The toolkit's notification area (QSystemTrayIcon). The icon is created the first time it is
// used, which the tray icon does only once the area is available.
#include "platform/SystemTray.h"
#include <memory>

class QSystemTrayIcon;

class QtSystemTray : public SystemTray {
public:
    QtSystemTray();
    ~QtSystemTray() override;
    bool Available() override;
    void SetIcon(const QIcon& icon) override;
    void SetToolTip(const QString& tip) override;
    void SetMenu(QMenu* menu) override;
    void SetVisible(bool visible) override;
    void ShowMessage(const QString& title, const QString& text, BalloonIcon icon, int milliseconds) override;

private:
    QSystemTrayIcon& icon();
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
