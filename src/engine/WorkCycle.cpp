// The timers of the work cycle, their gates, the pause switch and the published server status.
#include "engine/GatewayEngine.h"
#include "gateway/NestedEvents.h"
#include "util/Errors.h"
#include "util/Log.h"
#include <limits>

void GatewayEngine::TimerMainTimer()
{
    LetNestedEventsRun();
    const Log::Pass trace("main tick");
    TimerMain.SetEnabled(false);
    WatchDatabaseFile();
    // A standby does nothing of the tick but try to take the lease again.
    if (!holdsDatabase()) {
        TimerMain.SetEnabled(true);
        return;
    }
    m_op.SetStatusText(QStringLiteral("بررسي کيت ها ..."));
    const char* step = "receipt printing";
    try {
        {
            // tessaly-service prints beside the tick: this takes the outcome of the receipt run
            // that ended and starts the next one, and returns at once while one goes on.
            const Log::Pass pass("receipt printing");
            PrintPendingReceipts();
        }
        m_op.SetStatusText(QStringLiteral("کنترل تردد ..."));
        step = "the database generator IO_SMSGenerate";
        const Log::Pass pass("database generator");
        m_store.RunGenerator();
    } catch (...) {
        // The tick goes on without them; the next tick tries again.
        Log::Error(QStringLiteral("main tick: %1 failed: %2").arg(QLatin1String(step), CurrentErrorText()));
        m_op.SetStatusText(QString());
    }
    m_op.SetStatusText(QString());
    try {
        m_unreadableDates.Check(m_context);
    } catch (const TessalyError& e) {
        Log::Warning(QStringLiteral("cannot list the rows with unreadable dates: ") + e.text());
    }
    if (SendingGateOpen()) {
        {
            const Log::Pass pass("dispatch");
            SendPendingMessages();
        }
        const Log::Pass pass("time-out re-check");
        CheckTimedOutMessages();
    }
    {
        const Log::Pass pass("delivery poll");
        CheckDeliveryStatus();
    }
    {
        const Log::Pass pass("credit record");
        UpdateChargeRecord();
    }
    m_failureShown = false;
    TimerMain.SetEnabled(true);
}

void GatewayEngine::TimerCheckWebTimer()
{
    const Log::Pass pass("connection check");
    ConnectToService();
}

void GatewayEngine::TimerRecSmsTimer()
{
    TimerRecSms.SetEnabled(false);
    if (InboxGateOpen()) {
        const Log::Pass pass("inbox poll");
        ReceiveInbox();
    }
    TimerRecSms.SetEnabled(true);
}

void GatewayEngine::cbSendClick(bool ticked)
{
    setSendPaused(ticked);
}

void GatewayEngine::Timer_cbSendTimer()
{
    if (SendPaused) {
        Timer_cbSend.SetEnabled(false);
        setSendPaused(false);
    }
}

void GatewayEngine::SetServerStatus(int value)
{
    // SMS_Status is the sending gateway's: a standby publishes nothing.
    if (m_lease.Current() != DatabaseLease::State::Waiting)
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
    m_inboxIntervalText = secondsText;
    if (const std::optional<int> ms = InboxIntervalMs(secondsText)) {
        TimerRecSms.SetInterval(*ms);
    } else {
        m_inboxIntervalText = QStringLiteral("20");
        m_op.SetInboxIntervalText(m_inboxIntervalText);
    }
    TimerRecSms.SetEnabled(true);
}
