/*
 * Counts the gateway's figures into one FiguresSnapshot guarded by one mutex. Each Count, Set and
 * Note method takes the lock for its single update, and Snapshot copies the whole struct under the
 * same lock, so a reader on another thread sees each update entirely or not at all. The Note
 * methods mask their text before locking, then append to the bounded event list through
 * addEventLocked, which expects the lock to be held. Figures() hands out the one shared instance.
 */
#include "util/GatewayFigures.h"
#include "util/Log.h"
#include "util/PhoneMask.h"

// The last enumerator falls through to the return after the switch, so a value outside the enum
// also reads "error"; the two functions below follow the same pattern.
const char* CallOutcomeName(CallOutcome outcome)
{
    switch (outcome) {
    case CallOutcome::Ok: return "ok";
    case CallOutcome::Fault: return "fault";
    case CallOutcome::Error: break;
    }
    return "error";
}

const char* SentResultName(SentResult result)
{
    switch (result) {
    case SentResult::Accepted: return "accepted";
    case SentResult::Refused: return "refused";
    case SentResult::Failed: break;
    }
    return "failed";
}

const char* EventKindName(EventKind kind)
{
    switch (kind) {
    case EventKind::Sent: return "sent";
    case EventKind::Delivery: return "delivery";
    case EventKind::Received: return "received";
    case EventKind::Printed: return "printed";
    case EventKind::Error: break;
    }
    return "error";
}

GatewayFigures::GatewayFigures()
{
    m_figures.started = QDateTime::currentDateTime();
    // Zeros are inserted up front so that a snapshot lists every result even before anything is
    // counted.
    for (SentResult r : {SentResult::Accepted, SentResult::Refused, SentResult::Failed})
        m_figures.sent.insert(r, 0);
    // The states a delivery answer can write (every code but 0, 1 and 10).
    for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
        m_figures.deliveries.insert(code, 0);
}

void GatewayFigures::CountProviderCall(const QString& operation, CallOutcome outcome, double seconds)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates the figures of an operation on its first call.
    CallFigures& f = m_figures.providerCalls[operation];
    ++f.calls[outcome];
    ++f.count;
    f.sumSeconds += seconds;
    // Only the first bound at or above the duration is counted, so 0.3 s counts in the 0.5 bucket
    // alone. A call over 60 s lands in no bucket, only in count and sumSeconds, so the +Inf share
    // is count minus the buckets' sum.
    for (size_t i = 0; i < kCallDurationBuckets.size(); ++i) {
        if (seconds <= kCallDurationBuckets[i]) {
            ++f.buckets[i];
            break;
        }
    }
}

void GatewayFigures::CountSent(SentResult result, qint64 messages)
{
    // Zero or negative counts change nothing, not even lastAcceptedSend.
    if (messages <= 0)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_figures.sent[result] += messages;
    if (result == SentResult::Accepted)
        m_figures.lastAcceptedSend = QDateTime::currentDateTime();
}

void GatewayFigures::CountDelivery(int newCode)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_figures.deliveries[newCode];
}

void GatewayFigures::CountReceived()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_figures.received;
}

void GatewayFigures::CountReceiptPrinted()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_figures.receiptsPrinted;
}

void GatewayFigures::CountReceiptFailure()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_figures.receiptFailures;
}

void GatewayFigures::SetCredit(double credit)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_figures.credit = credit;
    m_figures.creditAt = QDateTime::currentDateTime();
}

void GatewayFigures::SetLeaseHolder(bool holds)
{
    const std::lock_guard lock(m_mutex);
    m_figures.leaseHolder = holds;
}

void GatewayFigures::SetServerStatus(int value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_figures.serverStatus = value;
}

void GatewayFigures::NoteError(const QString& text)
{
    // Masked before the lock: the log's masking takes the log's own lock.
    const QString masked = MaskPhones(Log::Masked(text));
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_figures.lastError = masked;
    m_figures.lastErrorAt = QDateTime::currentDateTime();
    addEventLocked(EventKind::Error, masked);
}

void GatewayFigures::NoteEvent(EventKind kind, const QString& text)
{
    const QString masked = MaskPhones(Log::Masked(text));
    const std::lock_guard<std::mutex> lock(m_mutex);
    addEventLocked(kind, masked);
}

// The caller must hold m_mutex. Once the list passes kKeptEvents (20), the oldest entries go, so
// the 21st event removes the first one.
void GatewayFigures::addEventLocked(EventKind kind, const QString& text)
{
    m_figures.events.append({QDateTime::currentDateTime(), kind, text});
    while (m_figures.events.size() > kKeptEvents)
        m_figures.events.removeFirst();
}

FiguresSnapshot GatewayFigures::Snapshot() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_figures;
}

GatewayFigures& Figures()
{
    // Built on first call, thread-safe by the language's static initialisation; "started" is the
    // time of that first call.
    static GatewayFigures figures;
    return figures;
}
