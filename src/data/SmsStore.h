#pragma once
// The SMS store as the work cycle uses it: each call runs named statements of TDMSmsServer
// and returns plain values, so no caller walks a shared cursor or names a column.
#include "data/SmsRows.h"
#include <QDeadlineTimer>
#include <functional>
#include <memory>
#include <optional>

class TDMMain;
class TDMSmsServer;

class SmsStore {
public:
    explicit SmsStore(TDMMain& connection);
    ~SmsStore();
    SmsStore(const SmsStore&) = delete;
    SmsStore& operator=(const SmsStore&) = delete;

    TDMMain& Connection() { return m_connection; }
    TDMSmsServer& Statements() { return *m_statements; }

    // Told the number of due messages whenever the queue list (or the time-out listing) has
    // been read: the count of the queue list as last read, 0 while it is closed.
    std::function<void(int)> OnPendingCount;

    // ---- server
    [[nodiscard]] QDateTime ServerNow();  // QrDate
    void SetServerStatus(int value);  // cmServer
    void RunGenerator();  // spIOSMS
    [[nodiscard]] ProxySetup ReadProxySetup();  // tSmsSetup
    [[nodiscard]] QList<DedicatedLine> DedicatedLines();  // qrSMSNumber, in the server's order

    // ---- outgoing queue
    void AssignLines();  // cm_SetNumber
    [[nodiscard]] QList<QueuedMessage> DueMessages();  // qrSmsList reread; it stays open
    // qrSmsList reread and left open, its rows not taken: the pending count told again.
    void RefreshPendingCount();
    void CountDueMessages();  // qrSmsList opened and closed again
    [[nodiscard]] MessageTries LocateMessage(qint64 smsId);  // qrLocateSMS
    // The tries of each message, in the order given, as LocateMessage reads them (a missing
    // row reads as its empty result), in one read per 89 messages.
    [[nodiscard]] QList<MessageTries> LocateMessages(const QList<qint64>& smsIds);  // qrLocateSMSBatch
    // The IDs one qrLocateSMSBatch or cmMarkSmsBatch takes (a dispatch batch's size).
    static constexpr int BatchIdWidth = 89;
    void WriteSendOutcome(const SendOutcome& outcome);  // cmUpdSms
    // cmUpdSms for each outcome, in one transaction: all are written or none. The messages
    // leave the retry table (cmClearSmsRetryBatch) in the same transaction.
    void WriteSendOutcomes(const QList<SendOutcome>& outcomes);
    // The same mark on every message given: the mark's date, code, reference and comment, the
    // tries left as they are; one cmMarkSmsBatch per 89 messages, in one transaction. With a
    // fence, the transaction first renews the lease under the fence's epoch (cmFenceLease) and
    // marks nothing when the lease is no longer this gateway's: false then.
    [[nodiscard]] bool MarkSendOutcomes(const QList<qint64>& smsIds, const SendOutcome& mark,
        const std::optional<LeaseFence>& fence = std::nullopt);

    // ---- delivery
    [[nodiscard]] QList<DeliveryCandidate> MessagesForDelivery();  // qrListForDelivery
    void WriteDelivery(const DeliveryUpdate& update);  // cmUpdateDelivery
    void EndDeliveryFollowUp(qint64 smsId, const QString& description);  // updDelivery, flag 0
    // Up to 20 messages in state 10 for the re-check: with their retry state where the retry
    // table is kept (qrListTimeOutRested), else those marked at least `settleSec` ago
    // (qrListTimeOut).
    [[nodiscard]] QList<TimedOutMessage> TimedOutMessages(int settleSec);
    // What the re-check settled for one message: its row (cmUpdSms) and its retry state
    // (cmSaveSmsRetry, cmDropSmsRetry), in one transaction.
    void SettleTimedOut(qint64 smsId, const std::optional<SendOutcome>& row, const std::optional<RetryState>& save,
        bool dropRetry);
    // Message rows in a working state with a date-time the listings cannot read (and so leave out).
    [[nodiscard]] QList<UnreadableDate> UnreadableDates();  // qrUnreadableDates

    // ---- the gateway's own tables
    // Whether the retry table is there: created when missing (cmCreateSmsRetry), once per
    // opening of the connection. Where the database refuses, the statement that would create it
    // is logged once and the gateway goes on without it.
    bool RetryTableReady();
    // Whether the lease table is there: created when missing (cmCreateLease), once per opening
    // of the connection; a table that could not be created but can be read counts (another
    // gateway made it). Where the database refuses both, the statement is logged once and the
    // gateway goes on as the only one.
    bool LeaseTableReady();
    // Takes the lease when free or expired, or renews it for `holder` (cmTakeLease); the row as
    // it stands after.
    LeaseRow TakeLease(const QString& holder, int leaseSec);
    [[nodiscard]] LeaseRow ReadLease();  // qrLease
    void ReleaseLease(const QString& holder);  // cmReleaseLease

    // ---- inbox
    [[nodiscard]] std::optional<QString> LastInboxId(const QString& line);  // qrMaxWebID; nullopt without a row
    void WriteLastInboxId(const QString& line, const QString& id);  // cmUpdateMaxWebID
    void AnalyzeReceived(const InboxMessage& message);  // Sp_Sms_AnalyzSMS

    // ---- credit
    void WriteCharge(const QString& credit);  // cmUpdateCharj

    // ---- receipts
    [[nodiscard]] QList<ReceiptRow> PendingReceipts();  // qrFishBoofe
    void CountReceiptPrinted(int fishId);  // updateFish

private:
    // Runs the writes of `count` send outcomes in one transaction: all are written or none.
    void inOneTransaction(qsizetype count, const std::function<void()>& write);

    TDMMain& m_connection;
    std::unique_ptr<TDMSmsServer> m_statements;
    int m_retryTableCheckedAt = -1;  // the connection's OpenCount when the retry table was checked
    bool m_retryTable = false;
    QDeadlineTimer m_retryTableAgain;  // when a refused creation is tried again
    bool m_retryTableRefusalLogged = false;
    int m_leaseTableCheckedAt = -1;  // as above, for the lease table
    bool m_leaseTable = false;
    QDeadlineTimer m_leaseTableAgain;
    bool m_leaseTableRefusalLogged = false;
};
