#include "app/TCoolTrayIcon.h"
#include "components/OperatorEcho.h"
#include <QMenu>
#include <QSystemTrayIcon>

TCoolTrayIcon::TCoolTrayIcon(QObject* parent) : QObject(parent)
{
    m_cycleTimer.setInterval(500);
    connect(&m_cycleTimer, &QTimer::timeout, this, [this] {
        if (m_list && !m_list->Icons.isEmpty()) {
            m_index = (m_index + 1) % m_list->Icons.size();
            showCurrentIcon();
        }
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger)
                emit DblClick();
        });
    }
}

TCoolTrayIcon::~TCoolTrayIcon() = default;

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
    if (m_tray)
        m_tray->setToolTip(hint);
}

void TCoolTrayIcon::SetPopupMenu(QMenu* menu)
{
    if (m_tray)
        m_tray->setContextMenu(menu);
}

void TCoolTrayIcon::SetIconVisible(bool on)
{
    if (m_tray)
        m_tray->setVisible(on);
}

void TCoolTrayIcon::showCurrentIcon()
{
    if (!m_tray || !m_list || m_list->Icons.isEmpty())
        return;
    m_tray->setIcon(m_list->Icons.value(m_index % m_list->Icons.size()));
}

void TCoolTrayIcon::ShowBalloonHint(const QString& title, const QString& text, TBalloonHintIcon icon, int seconds)
{
    m_last = BalloonRecord {title.left(63), text.left(255), icon, seconds};
    m_balloons.append(m_last);
    EchoOperatorText(QStringLiteral("balloon"),
        m_last.Title.isEmpty() ? m_last.Text : m_last.Title + QStringLiteral(": ") + m_last.Text);
    if (!m_tray)
        return;
    QSystemTrayIcon::MessageIcon qi = QSystemTrayIcon::NoIcon;
    switch (icon) {
    case bitInfo: qi = QSystemTrayIcon::Information; break;
    case bitWarning: qi = QSystemTrayIcon::Warning; break;
    case bitError: qi = QSystemTrayIcon::Critical; break;
    default: break;
    }
    m_tray->showMessage(m_last.Title, m_last.Text, qi, seconds * 1000);
}
