#pragma once
// The gateway without its window: the connection module, the SMS store, the provider session,
// the flags and the four timers, the work cycle that the timers drive, the connection check
// and the passes. The passes report how they ended and the few events that must hold at once;
// what each changes of the timers and flags is decided here, from one table
// (engine/CycleTable.h). Everything it tells the operator goes through the Operator it is
// given; the values the window shows (progress, inbox interval) are kept here, never read back.
#include "credit/CreditPass.h"
#include "data/SmsStore.h"
#include "data/TDMMain.h"
#include "delivery/DeliveryPoll.h"
#include "delivery/TimeOutRecheck.h"
#include "dispatch/DispatchPass.h"
#include "engine/CycleTable.h"
#include "engine/DatabaseLease.h"
#include "engine/ProviderFailureLook.h"
#include "engine/UnreadableDateReport.h"
#include "gateway/GatewayState.h"
#include "gateway/Operator.h"
#include "gateway/PassContext.h"
#include "gateway/ProgressShown.h"
#include "gateway/WorkTimers.h"
#include "inbox/InboxPass.h"
#include "provider/ProviderSession.h"
#include "receipts/ReceiptPass.h"
#include <optional>

// The inbox interval in milliseconds for its text in whole seconds; nullopt for a text that
// is no such number or does not fit a timer.
std::optional<int> InboxIntervalMs(const QString& secondsText);

class GatewayEngine : public GatewayState, public WorkTimers, private CycleControl {
public:
    // The provider session is configured from the settings file of the program folder.
    GatewayEngine(Operator& op, ReceiptOutput& receipts);
    GatewayEngine(const GatewayEngine&) = delete;
    GatewayEngine& operator=(const GatewayEngine&) = delete;

    TDMMain& DMMain() { return m_dmMain; }
    SmsStore& Store() { return m_store; }
    ProviderSession& Session() { return m_session; }
    DatabaseLease& Lease() { return m_lease; }
    // What the passes report their events to.
    CycleControl& Cycle() { return *this; }

    // ---- start-up, in this order
    // Flags and timers as a start begins, and the sound paths of the program folder.
    void PrepareStartUp();
    // Opens the database from the settings file; false when it does not open.
    bool OpenDatabase();
    // The connection check of the start, then `loadSettings`, then the count of due messages.
    void ConnectAtStartUp(const std::function<void()>& loadSettings);

    // ---- work cycle
    void TimerMainTimer();
    void TimerCheckWebTimer();
    void TimerRecSmsTimer();
    void Timer_cbSendTimer();
    // The pause switch changed (by the operator or the cycle).
    void cbSendClick(bool ticked);
    void SetServerStatus(int value);
    // The inbox interval in seconds as entered; a text that is no usable number is reset to "20".
    void EdtReadSecChange(const QString& secondsText);

    // ---- connection
    void LoadProxySettings();
    bool ConnectToService();
    void btnConnectClick();
    void btnDisconnectClick();
    // The exit: a receipt printing beside the cycle stopped, disconnected, the settings saved
    // and the stopped state published; a failure (the database may be gone) ends these steps
    // and goes no further.
    void Shutdown(const std::function<void()>& saveSettings);

    // ---- passes
    // Each pass runs only while this gateway holds the database's lease (or is the only one).
    void PrintPendingReceipts()
    {
        if (mayWork())
            m_receipts.PrintPendingReceipts();
    }
    // True when the dispatch ran through the whole list.
    bool SendPendingMessages()
    {
        return mayWork() && ended(Pass::Dispatch, m_dispatch.SendPendingMessages()) == PassEnd::Done;
    }
    void CheckTimedOutMessages()
    {
        if (mayWork())
            ended(Pass::Recheck, m_recheck.CheckTimedOutMessages());
    }
    RetryPolicy& RecheckPolicy() { return m_recheck.Policy(); }
    void CheckDeliveryStatus()
    {
        if (mayWork())
            ended(Pass::Delivery, m_delivery.CheckDeliveryStatus());
    }
    QString QueryCredit(const QString& UserName, const QString& Password)
    {
        return m_credit.QueryCredit(UserName, Password);
    }
    void UpdateChargeRecord()
    {
        if (mayWork())
            ended(Pass::Credit, m_credit.UpdateChargeRecord());
    }
    void N4Click() { m_credit.ReportCredit(); }
    void ReceiveInbox()
    {
        if (mayWork())
            ended(Pass::Inbox, m_inbox.ReceiveInbox());
    }

    // An error escaped a timer's handler: shown and logged; the gateway stays able to go on.
    void HandlerFailed(TTimer& timer, const QString& text);
    // The embedded database file renamed, deleted or replaced since it was opened: closed and
    // opened again at its path (logged); with no file there, logged, and the tick's statements
    // fail until one is there again. Each main tick does this first.
    void WatchDatabaseFile();

private:
    // Applies the cycle's change for a pass's end, then gives the end back.
    PassEnd ended(Pass pass, PassEnd end);
    void Reached(PassEvent event) override;
    void apply(const CycleChange& change);
    // The pause switch cbSend: ticking it starts Timer_cbSend, whose tick unticks it again.
    // Nothing happens when it already stands so.
    void setSendPaused(bool paused);
    // True when this gateway may work this tick: it holds the database's lease (taken now if
    // it did not), or it is the only gateway. Otherwise the operator is told who sends.
    bool holdsDatabase();
    bool mayWork() { return m_lease.Works() || m_lease.TryTake(); }

    bool m_failureShown = false;  // an error box is up for a failure that has not passed yet
    QString m_inboxIntervalText = QStringLiteral("20");
    ProviderFailureLook m_shown;  // what the operator is told, through the failure look
    Operator& m_op;
    ProgressShown m_progress;
    TDMMain m_dmMain;
    SmsStore m_store;
    ProviderSession m_session;
    DatabaseLease m_lease;
    PassContext m_context;
    DispatchPass m_dispatch;
    TimeOutRecheck m_recheck;
    DeliveryPoll m_delivery;
    InboxPass m_inbox;
    CreditPass m_credit;
    ReceiptPass m_receipts;
    UnreadableDateReport m_unreadableDates;
};
