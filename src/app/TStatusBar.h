#pragma once
#include <QLabel>
#include <QWidget>

// The window's status bar with two panels; every status text goes to panel 1, which takes
// the rest of the width. Panel 0, at its left, shows only while it has a text (why provider
// calls fail), sharing the width with panel 1; its whole text is its tooltip. A text written to
// a panel is echoed on a display-less run.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;

private:
    QLabel* m_panels[2];
};
