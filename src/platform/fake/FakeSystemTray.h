#pragma once
// A notification area that the test makes appear (or not) and that records the balloons
// shown on it, in order, and what the icon looks like.
#include "platform/SystemTray.h"
#include <QList>

class FakeSystemTray : public SystemTray {
public:
    struct Balloon {
        QString Title;
        QString Text;
        BalloonIcon Icon = BalloonIcon::None;
        int Milliseconds = 0;
    };
    bool Available() override { return available; }
    void SetIcon(const QIcon&) override { ++iconsSet; }
    void SetToolTip(const QString& tip) override { toolTip = tip; }
    void SetMenu(QMenu* m) override { menu = m; }
    void SetVisible(bool v) override { visible = v; }
    void ShowMessage(const QString& title, const QString& text, BalloonIcon icon, int ms) override
    {
        balloons.append({title, text, icon, ms});
    }
    // The operator clicks the icon.
    void Activate()
    {
        if (OnActivated)
            OnActivated();
    }

    bool available = true;
    int iconsSet = 0;
    QString toolTip;
    QMenu* menu = nullptr;
    bool visible = false;
    QList<Balloon> balloons;
};
