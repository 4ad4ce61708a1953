#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// A window timer as the work cycle uses it: `Enabled` and `Interval` are independent, and an
// enabled timer with interval 0 never fires (Qt would fire a 0 ms timer at once). Changing the
// interval of an enabled timer restarts its count; enabling an enabled timer changes nothing.
// The handler runs through one guard for every timer: an error that escapes it goes to
// OnError (the operator's standard error box) and no further (a handler that stops its timer
// while it runs has done so by then). A tick that comes while a long call pumps the events of
// the window (util/WaitPump.h) is skipped.
class TTimer : public QObject {
    Q_OBJECT
public:
    TTimer(const QString& name, int intervalMs, QObject* parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    // True when the timer will actually fire.
    bool Running() const { return m_timer.isActive(); }
    const QString& Name() const { return m_name; }

    std::function<void()> OnTimer;
    std::function<void(const QString&)> OnError;

    // Runs the handler now, through the same guard as a real tick (tests use it).
    void Fire();

private:
    void update();
    QString m_name;
    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 0;
};
