#pragma once
// What the running gateway counts of its own work since the process started: provider calls
// with their outcome and duration, send outcomes per message, delivery changes, received
// messages, receipts, the last credit answer, the published server status, the last error and
// the last events. The layers that see a figure first (the provider binding's call, the SMS
// store's writes, the log's errors, the receipt outputs) count it here; the status server reads
// a copy (Snapshot) from its own threads. Thread-safe; no Qt Gui.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <mutex>
#include <optional>

enum class CallOutcome { Ok, Fault, Error };
enum class SentResult { Accepted, Refused, Failed };
enum class EventKind { Sent, Delivery, Received, Printed, Error };

const char* CallOutcomeName(CallOutcome outcome);  // "ok", "fault", "error"
const char* SentResultName(SentResult result);  // "accepted", "refused", "failed"
const char* EventKindName(EventKind kind);  // "sent", "delivery", "received", "printed", "error"

// The upper bounds (seconds) of the call duration histogram's buckets; +Inf follows.
inline constexpr std::array<double, 11> kCallDurationBuckets {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 20, 30, 60};

struct CallFigures {
    QMap<CallOutcome, qint64> calls;  // by outcome
    std::array<qint64, kCallDurationBuckets.size()> buckets {};  // calls up to each bound (not cumulative)
    qint64 count = 0;
    double sumSeconds = 0;
};

struct GatewayEvent {
    QDateTime at;
    EventKind kind = EventKind::Sent;
    QString text;  // phone numbers masked; never a password or a message text
};

struct FiguresSnapshot {
    QDateTime started;
    QMap<QString, CallFigures> providerCalls;  // by operation
    QMap<SentResult, qint64> sent;  // every result present, 0 until counted
    QMap<int, qint64> deliveries;  // by the new send state code
    qint64 received = 0;
    qint64 receiptsPrinted = 0;
    qint64 receiptFailures = 0;
    std::optional<double> credit;  // the last credit answer that was a number
    QDateTime creditAt;
    QDateTime lastAcceptedSend;  // invalid until a message was accepted
    std::optional<int> serverStatus;  // the SMS_Status last published: 0 stopped, 1 working, 2 warning
    std::optional<bool> leaseHolder;  // this gateway sends (holds the database's lease, or is the only one)
    QString lastError;  // masked
    QDateTime lastErrorAt;
    QList<GatewayEvent> events;  // the newest last, at most kKeptEvents
};

class GatewayFigures {
public:
    static constexpr int kKeptEvents = 20;

    GatewayFigures();

    void CountProviderCall(const QString& operation, CallOutcome outcome, double seconds);
    void CountSent(SentResult result, qint64 messages);
    void CountDelivery(int newCode);
    void CountReceived();
    void CountReceiptPrinted();
    void CountReceiptFailure();
    void SetCredit(double credit);
    void SetServerStatus(int value);
    void SetLeaseHolder(bool holds);
    // The text is masked (the log's secrets and phone numbers) and kept with its time; an error
    // event is added.
    void NoteError(const QString& text);
    // An event of the last kKeptEvents, its text masked as above.
    void NoteEvent(EventKind kind, const QString& text);

    FiguresSnapshot Snapshot() const;

private:
    void addEventLocked(EventKind kind, const QString& text);

    mutable std::mutex m_mutex;
    FiguresSnapshot m_figures;
};

// The process's figures, counted by every layer.
GatewayFigures& Figures();
