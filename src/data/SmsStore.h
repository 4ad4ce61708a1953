#pragma once
// The SMS store as the work cycle uses it: each call runs named statements of TDMSmsServer
// and returns plain values, so no caller walks a shared cursor or names a column.
#include "data/SmsRows.h"
#include <QDeadlineTimer>
#include <QHash>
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
    // row reads as its empty result), in one read per 89 messages; with `serverNow`, the server's
    // time as the first read ran (what GetServerDate would read).
    [[nodiscard]] QList<MessageTries> LocateMessages(
        const QList<qint64>& smsIds, QDateTime* serverNow = nullptr);  // qrLocateSMSBatch
    // The messages one statement of a batch takes (qrLocateSMSBatch, cmMarkSmsBatch,
    // cmUpdSmsBatch): a dispatch batch's size.
    static constexpr int BatchIdWidth = 89;
    void WriteSendOutcome(const SendOutcome& outcome);  // cmUpdSms
    // Each outcome's row as cmUpdSms writes it (an outcome without a date dated with the server's
    // time as it is written), with one cmUpdSmsBatch per 89 outcomes (each ID once), all in one
    // transaction: all are written or none. Where the retry table is kept the messages leave it
    // in the same statement (cmUpdSmsBatchClearRetry).
    void WriteSendOutcomes(const QList<SendOutcome>& outcomes);
    // The same mark on every message given: the mark's date, code, reference and comment, the
    // tries left as they are; one cmMarkSmsBatch per 89 messages, in one transaction. With a
    // fence (cmMarkSmsBatchFenced), each statement first renews the lease under the fence's
    // epoch and marks nothing when the lease is no longer this gateway's: false then, and
    // nothing of the batch is marked.
    [[nodiscard]] bool MarkSendOutcomes(const QList<qint64>& smsIds, const SendOutcome& mark,
        const std::optional<LeaseFence>& fence = std::nullopt);

    // ---- delivery
    [[nodiscard]] QList<DeliveryCandidate> MessagesForDelivery();  // qrListForDelivery
    void WriteDelivery(const DeliveryUpdate& update);  // cmUpdateDelivery
    // The answers of a poll, one cmUpdateDeliveryBatch per DeliveryBatchWidth messages (each ID
    // once), all in one transaction; an update with EndFollowUp first ends the message's
    // follow-up (DeliveryFlag 0, as updDelivery does). When the database refuses them, they are
    // written one by one in order: those before the refused one are kept, and the refusal is
    // thrown.
    void WriteDeliveries(const QList<DeliveryUpdate>& updates);
    static constexpr int DeliveryBatchWidth = 10;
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
    // The same for the credit history (cmCreateCreditHistory).
    bool CreditHistoryReady();

    // ---- inbox
    [[nodiscard]] std::optional<QString> LastInboxId(const QString& line);  // qrMaxWebID; nullopt without a row
    void WriteLastInboxId(const QString& line, const QString& id);  // cmUpdateMaxWebID
    void AnalyzeReceived(const InboxMessage& message);  // Sp_Sms_AnalyzSMS

    // ---- credit
    // cmUpdateCharj; an answer that is a number is also the gateway's last credit figure and
    // goes to the credit history (cmAddCreditHistory, at most once a minute: the statement keeps
    // one row per 10 minutes at most, only when the credit changed, for 400 days).
    void WriteCharge(const QString& credit);

    // ---- receipts
    [[nodiscard]] QList<ReceiptRow> PendingReceipts();  // qrFishBoofe
    void CountReceiptPrinted(int fishId);  // updateFish

private:
    // One of the gateway's own tables, created when missing (see RetryTableReady).
    struct OwnTable {
        OwnTable(const char* create, const char* what, const char* withoutIt, const char* read = nullptr)
            : createStatement(create), description(what), without(withoutIt), readStatement(read)
        {
        }
        const char* createStatement;  // its name in the statement table
        const char* description;  // "the retry table Tessaly_SmsRetry"
        const char* without;  // what the gateway does without it, for the log
        // A query that succeeds when the table is there although it could not be created
        // (another gateway made it, or this login reads what it cannot create); none: the
        // creation alone decides.
        const char* readStatement;
        int checkedAt = -1;  // the connection's OpenCount when the table was checked
        bool ready = false;
        QDeadlineTimer again;  // when a refused creation is tried again
        bool refusalLogged = false;
    };
    bool ownTableReady(OwnTable& table);
    bool tableReadable(const OwnTable& table);  // its readStatement opens
    // What a committed send outcome counts in the gateway's figures; `dueAgainIsRefusal`: a row
    // left due (code 0) was refused by the provider ("No Credit"), not handed back to the queue.
    static void countSendOutcomes(const QList<SendOutcome>& outcomes, bool dueAgainIsRefusal);

    // Runs the writes of `count` send outcomes in one transaction: all are written or none.
    void inOneTransaction(qsizetype count, const std::function<void()>& write);
    // Calls writeChunk for each `width` of `count` messages, all in one transaction.
    void inChunks(qsizetype count, const std::function<void(qsizetype first)>& writeChunk, int width = BatchIdWidth);
    // The answers in one transaction, one statement per DeliveryBatchWidth; counted once written.
    void writeDeliveries(const QList<DeliveryUpdate>& updates);
    // What a written delivery answer counts in the gateway's figures.
    void countDelivery(const DeliveryUpdate& update);

    TDMMain& m_connection;
    std::unique_ptr<TDMSmsServer> m_statements;
    OwnTable m_retryTable {"cmCreateSmsRetry", "the retry table Tessaly_SmsRetry",
        "a send call the provider never received spends one of the message's tries, and the re-check asks again on "
        "every pass."};
    OwnTable m_creditHistory {"cmCreateCreditHistory", "the credit history Tessaly_CreditHistory",
        "the status page draws no credit over time."};
    OwnTable m_leaseTable {"cmCreateLease", "the lease table Tessaly_Lease",
        "this gateway runs as the only one on the database, and a second gateway on it would send every message "
        "again.",
        "qrLease"};
    QDeadlineTimer m_creditHistoryAgain;  // the next credit answer written to the history
    // The send state codes of the messages as the delivery listing read them last, so that a
    // delivery write knows whether the state changed.
    QHash<qint64, int> m_listedDeliveryCodes;
};
