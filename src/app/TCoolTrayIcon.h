#pragma once
#include "gateway/Operator.h"
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QMenu;
class SystemTray;

// A named list of tray icons (the normal pair and the yellow warning pair).
struct TImageList {
    QString Name;
    QList<QIcon> Icons;
};

struct BalloonRecord {
    QString Title;
    QString Text;
    TBalloonHintIcon Icon = bitNone;
    int Seconds = 0;
};

// The tray icon: an icon list, an icon index, icon cycling (every CycleInterval ms the next
// icon of the list), balloons, the popup menu and double-click, shown in the desktop's
// notification area (SystemTray). When the desktop has no notification area yet, the icon
// asks again every TrayProbeInterval ms and appears as soon as one is there (TrayAppeared).
// What it shows is kept in members (only the last balloon: nothing grows with run time);
// every balloon also goes to the log, and is echoed on a display-less run.
class TCoolTrayIcon : public QObject {
    Q_OBJECT
public:
    // `tray` must outlive the icon.
    explicit TCoolTrayIcon(SystemTray& tray, QObject* parent = nullptr);
    ~TCoolTrayIcon() override;

    void SetIconList(TImageList* list);
    TImageList* IconList() const { return m_list; }
    void SetCycleIcons(bool on);
    bool CycleIcons() const { return m_cycle; }
    void SetIconIndex(int index);
    int IconIndex() const { return m_index; }
    int CycleInterval() const { return m_cycleTimer.interval(); }
    void SetHint(const QString& hint);
    void SetPopupMenu(QMenu* menu);
    void SetIconVisible(bool on);

    // Title cut to 63 characters and text to 255, as the tray shows them.
    void ShowBalloonHint(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds);
    const BalloonRecord& LastBalloon() const { return m_last; }

    // Whether the icon is in a notification area.
    bool InTray() const { return m_inTray; }
    static constexpr int TrayProbeInterval = 2000;
    // Asks the desktop for its notification area now (the probe timer does this while there
    // is none); true when the icon is in it.
    bool ProbeTray();

signals:
    void DblClick();
    // The notification area appeared after the start; the icon is in it now.
    void TrayAppeared();

private:
    void showCurrentIcon();
    SystemTray& m_tray;
    bool m_inTray = false;
    QTimer m_probeTimer;
    TImageList* m_list = nullptr;
    bool m_cycle = false;
    int m_index = 0;
    QString m_hint;
    QMenu* m_menu = nullptr;
    bool m_visible = false;
    QTimer m_cycleTimer;
    BalloonRecord m_last;
};
