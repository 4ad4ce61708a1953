#pragma once
// The desktop's notification area (tray), as the program's tray icon uses it. A desktop may
// have none when the program starts (a panel that starts after it) and get one later, so
// the icon asks whether one is there now. Balloons, the icon, its hint and its menu go
// through here. The window supplies the toolkit's own tray when the platform has none of
// its own to give (Platform::systemTray() returns nullptr); tests give a recording fake.
#include <QString>
#include <functional>

class QIcon;
class QMenu;

class SystemTray {
public:
    virtual ~SystemTray() = default;
    // Whether the desktop has a notification area now.
    virtual bool Available() = 0;
    // The program's icon in the area: picture, hint, popup menu, shown or not. Called only
    // once the area is available.
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& tip) = 0;
    virtual void SetMenu(QMenu* menu) = 0;
    virtual void SetVisible(bool visible) = 0;
    enum class BalloonIcon { None, Information, Warning, Error };
    // A balloon on the icon for `milliseconds`.
    virtual void ShowMessage(const QString& title, const QString& text, BalloonIcon icon, int milliseconds) = 0;
    // Set by the icon's owner: a click or double-click on the icon.
    std::function<void()> OnActivated;
};
