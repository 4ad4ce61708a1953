/*
 * Keeps what the tray icon should show (icon list and index, hint, menu, visibility, last balloon)
 * in members, and passes it to SystemTray only while the icon is in a notification area. If none
 * exists at construction, a probe timer calls ProbeTray until the tray is available; ProbeTray
 * then replays the stored state and emits TrayAppeared. A second timer advances the icon index
 * every 500 ms while cycling is on.
 */
#include "app/TCoolTrayIcon.h"
#include "components/OperatorEcho.h"
#include "platform/SystemTray.h"
#include "util/Log.h"

TCoolTrayIcon::TCoolTrayIcon(SystemTray& tray, QObject* parent) : QObject(parent), m_tray(tray)
{
    // This timer runs only after SetCycleIcons(true).
    m_cycleTimer.setInterval(500);
    connect(&m_cycleTimer, &QTimer::timeout, this, [this] {
        if (m_list && !m_list->Icons.isEmpty()) {
            // Wraps around: with two icons, index 1 becomes 0.
            m_index = (m_index + 1) % m_list->Icons.size();
            showCurrentIcon();
        }
    });
    // The destructor clears this callback, because the tray outlives the icon.
    m_tray.OnActivated = [this] { emit DblClick(); };
    m_probeTimer.setInterval(TrayProbeInterval);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] {
        if (ProbeTray())
            emit TrayAppeared();
    });
    // The probe timer starts only when this first probe fails.
    if (!ProbeTray()) {
        Log::Warning(QStringLiteral("no notification area (tray) on this desktop yet; the icon appears when one "
                                    "does, and closing the window minimises it meanwhile"));
        m_probeTimer.start();
    }
}

TCoolTrayIcon::~TCoolTrayIcon()
{
    m_tray.OnActivated = nullptr;
}

bool TCoolTrayIcon::ProbeTray()
{
    if (m_inTray)
        return true;
    if (!m_tray.Available())
        return false;
    m_inTray = true;
    // The timer is active only if the first probe failed, so a tray found at construction is not
    // logged as late.
    const bool late = m_probeTimer.isActive();
    m_probeTimer.stop();
    // Everything set while there was no tray.
    showCurrentIcon();
    m_tray.SetToolTip(m_hint);
    m_tray.SetMenu(m_menu);
    m_tray.SetVisible(m_visible);
    if (late)
        Log::Info(QStringLiteral("the notification area (tray) is there now; the icon is in it"));
    return true;
}

void TCoolTrayIcon::SetIconList(TImageList* list)
{
    m_list = list;
    showCurrentIcon();
}

void TCoolTrayIcon::SetCycleIcons(bool on)
{
    m_cycle = on;
    if (on)
        m_cycleTimer.start();
    else
        m_cycleTimer.stop();
}

void TCoolTrayIcon::SetIconIndex(int index)
{
    m_index = index;
    showCurrentIcon();
}

void TCoolTrayIcon::SetHint(const QString& hint)
{
    m_hint = hint;
    if (m_inTray)
        m_tray.SetToolTip(hint);
}

void TCoolTrayIcon::SetPopupMenu(QMenu* menu)
{
    m_menu = menu;
    if (m_inTray)
        m_tray.SetMenu(menu);
}

void TCoolTrayIcon::SetIconVisible(bool on)
{
    m_visible = on;
    if (m_inTray)
        m_tray.SetVisible(on);
}

void TCoolTrayIcon::showCurrentIcon()
{
    if (!m_inTray || !m_list || m_list->Icons.isEmpty())
        return;
    // The modulo keeps an index set by SetIconIndex in range: index 3 with two icons shows icon 1.
    m_tray.SetIcon(m_list->Icons.value(m_index % m_list->Icons.size()));
}

void TCoolTrayIcon::ShowBalloonHint(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds)
{
    // The balloon is recorded and echoed even when there is no tray to show it.
    m_last = BalloonRecord {title.left(63), text.left(255), icon, seconds};
    EchoOperatorText(QStringLiteral("balloon"),
        m_last.Title.isEmpty() ? m_last.Text : m_last.Title + QStringLiteral(": ") + m_last.Text);
    if (!m_inTray)
        return;
    SystemTray::BalloonIcon kind = SystemTray::BalloonIcon::None;
    switch (icon) {
    case bitInfo: kind = SystemTray::BalloonIcon::Information; break;
    case bitWarning: kind = SystemTray::BalloonIcon::Warning; break;
    case bitError: kind = SystemTray::BalloonIcon::Error; break;
    default: break;
    }
    // Seconds become milliseconds: 5 becomes 5000.
    m_tray.ShowMessage(m_last.Title, m_last.Text, kind, seconds * 1000);
}
