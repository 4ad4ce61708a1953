#pragma once
#include <QLabel>
#include <QWidget>

// The window's status bar with two panels; every status text goes to panel 1, which takes
// the rest of the width. A text written to panel 1 is echoed on a display-less run.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;

private:
    QLabel* m_panels[2];
};
