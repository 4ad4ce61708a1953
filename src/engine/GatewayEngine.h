#pragma once
// The gateway without its window: the connection module, the SMS store, the provider session,
// the flags and the four timers, the work cycle that the timers drive, the connection check
// and the passes. Everything it tells the operator goes through the Operator it is given.
#include "credit/CreditPass.h"
#include "data/SmsStore.h"
#include "data/TDMMain.h"
#include "delivery/DeliveryPoll.h"
#include "delivery/TimeOutRecheck.h"
#include "dispatch/DispatchPass.h"
#include "engine/UnreadableDateReport.h"
#include "gateway/GatewayState.h"
#include "gateway/Operator.h"
#include "gateway/PassContext.h"
#include "gateway/WorkTimers.h"
#include "inbox/InboxPass.h"
#include "provider/ProviderSession.h"
#include "receipts/ReceiptPass.h"
#include <optional>

// The inbox interval in milliseconds for its text in whole seconds; nullopt for a text that
// is no such number or does not fit a timer.
std::optional<int> InboxIntervalMs(const QString& secondsText);

class GatewayEngine : public GatewayState, public WorkTimers {
public:
    // The provider session is configured from the settings file of the program folder.
    GatewayEngine(Operator& op, ReceiptOutput& receipts);
    GatewayEngine(const GatewayEngine&) = delete;
    GatewayEngine& operator=(const GatewayEngine&) = delete;

    TDMMain& DMMain() { return m_dmMain; }
    SmsStore& Store() { return m_store; }
    ProviderSession& Session() { return m_session; }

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
    void PrintPendingReceipts() { m_receipts.PrintPendingReceipts(); }
    bool SendPendingMessages() { return m_dispatch.SendPendingMessages(); }
    QString TranslateSendResult(const QString& providerText);
    void CheckTimedOutMessages() { m_recheck.CheckTimedOutMessages(); }
    RetryPolicy& RecheckPolicy() { return m_recheck.Policy(); }
    void CheckDeliveryStatus() { m_delivery.CheckDeliveryStatus(); }
    QString QueryCredit(const QString& UserName, const QString& Password)
    {
        return m_credit.QueryCredit(UserName, Password);
    }
    void UpdateChargeRecord() { m_credit.UpdateChargeRecord(); }
    void N4Click() { m_credit.ReportCredit(); }
    void ReceiveInbox() { m_inbox.ReceiveInbox(); }

    // An error escaped a timer's handler: shown and logged; the gateway stays able to go on.
    void HandlerFailed(TTimer& timer, const QString& text);
    // The embedded database file renamed, deleted or replaced since it was opened: closed and
    // opened again at its path (logged); with no file there, logged, and the tick's statements
    // fail until one is there again. Each main tick does this first.
    void WatchDatabaseFile();

private:
    bool m_failureShown = false;  // an error box is up for a failure that has not passed yet
    Operator& m_op;
    TDMMain m_dmMain;
    SmsStore m_store;
    ProviderSession m_session;
    PassContext m_context;
    DispatchPass m_dispatch;
    TimeOutRecheck m_recheck;
    DeliveryPoll m_delivery;
    InboxPass m_inbox;
    CreditPass m_credit;
    ReceiptPass m_receipts;
    UnreadableDateReport m_unreadableDates;
};
