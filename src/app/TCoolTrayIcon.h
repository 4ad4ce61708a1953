#pragma once
#include "gateway/Operator.h"
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QMenu;
class QSystemTrayIcon;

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
// icon of the list), balloons, the popup menu and double-click. What it shows is kept in
// members so that tests (and a display-less run, where there is no tray) can read it; every
// balloon is also echoed on a display-less run.
class TCoolTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TCoolTrayIcon(QObject* parent = nullptr);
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
    QList<BalloonRecord>& Balloons() { return m_balloons; }

signals:
    void DblClick();

private:
    void showCurrentIcon();
    TImageList* m_list = nullptr;
    bool m_cycle = false;
    int m_index = 0;
    QTimer m_cycleTimer;
    QSystemTrayIcon* m_tray = nullptr;
    BalloonRecord m_last;
    QList<BalloonRecord> m_balloons;
};
