// The timers of the work cycle, their gates, the pause switch and the published server status.
#include "engine/GatewayEngine.h"
#include "gateway/SendPause.h"
#include "util/Errors.h"
#include "util/Log.h"
#include <QCoreApplication>
#include <limits>

void GatewayEngine::TimerMainTimer()
{
    QCoreApplication::processEvents();
    TimerMain.SetEnabled(false);
    m_op.SetStatusText(QStringLiteral("بررسي کيت ها ..."));
    try {
        PrintPendingReceipts();
        m_op.SetStatusText(QStringLiteral("کنترل تردد ..."));
        m_store.RunGenerator();
    } catch (...) {
        m_op.SetStatusText(QString());
    }
    m_op.SetStatusText(QString());
    try {
        m_unreadableDates.Check(m_context);
    } catch (const TessalyError& e) {
        Log::Warning(QStringLiteral("cannot list the rows with unreadable dates: ") + e.text());
    }
    if (SendingGateOpen()) {
        SendPendingMessages();
        CheckTimedOutMessages();
    }
    CheckDeliveryStatus();
    UpdateChargeRecord();
    m_failureShown = false;
    TimerMain.SetEnabled(true);
}

void GatewayEngine::TimerCheckWebTimer()
{
    ConnectToService();
}

void GatewayEngine::TimerRecSmsTimer()
{
    TimerRecSms.SetEnabled(false);
    if (InboxGateOpen())
        ReceiveInbox();
    TimerRecSms.SetEnabled(true);
}

void GatewayEngine::cbSendClick(bool ticked)
{
    SetSendPaused(*this, *this, m_op, ticked);
}

void GatewayEngine::Timer_cbSendTimer()
{
    if (SendPaused) {
        Timer_cbSend.SetEnabled(false);
        SetSendPaused(*this, *this, m_op, false);
    }
}

void GatewayEngine::SetServerStatus(int value)
{
    m_store.SetServerStatus(value);
}

std::optional<int> InboxIntervalMs(const QString& secondsText)
{
    bool ok = false;
    const qint64 seconds = secondsText.toLongLong(&ok, 10);
    // An interval that does not fit a timer counts as no whole number, like a word does.
    if (!ok || seconds < 0 || seconds * 1000 > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(seconds * 1000);
}

void GatewayEngine::EdtReadSecChange(const QString& secondsText)
{
    if (TimerRecSms.Enabled())
        TimerRecSms.SetEnabled(false);
    if (const std::optional<int> ms = InboxIntervalMs(secondsText))
        TimerRecSms.SetInterval(*ms);
    else
        m_op.SetInboxIntervalText(QStringLiteral("20"));
    TimerRecSms.SetEnabled(true);
}
