/*
 * Renders a StatusView as Prometheus text. Each metric family gets its HELP and TYPE lines from
 * Writer::family, followed by its samples from Writer::sample, and everything is appended in order
 * to one byte buffer that MetricsText returns. Label values pass through labelValue's escaping and
 * numbers through number(). Families whose source is absent (the lease holder, the credit, the
 * last accepted send) are left out entirely rather than written as 0.
 */
#include "status/MetricsText.h"

namespace {
// A label value as the format escapes it: backslash, double quote and line feed.
QByteArray labelValue(const QString& value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        // A backslash or a quote gets a backslash in front, then falls through so that the
        // character itself is appended too.
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

QByteArray number(double value)
{
    // Up to 15 significant digits, in whichever of fixed or exponent form is shorter: 0.25 stays
    // 0.25, 1e20 becomes 1e+20, and a whole count such as 42 gets no decimal point.
    return QByteArray::number(value, 'g', 15);
}

class Writer {
public:
    void family(const char* name, const char* type, const char* help)
    {
        // The format wants a family's HELP and TYPE lines once, before its samples. Callers
        // therefore call family once per name, before the samples of that name.
        m_text += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
    }
    void sample(const QByteArray& name, const QByteArray& labels, double value)
    {
        m_text += name;
        // With empty labels the name stands bare: sample("x", {}, 3) writes x 3, while the labels
        // code="0" give x{code="0"} 3.
        if (!labels.isEmpty())
            m_text += '{' + labels + '}';
        m_text += ' ' + number(value) + '\n';
    }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

QByteArray label(const char* name, const QString& value)
{
    return QByteArray(name) + "=\"" + labelValue(value) + '"';
}

double epochSeconds(const QDateTime& at)
{
    // Milliseconds become fractional seconds: 1500 ms since the epoch gives 1.5.
    return double(at.toMSecsSinceEpoch()) / 1000.0;
}
}

QByteArray MetricsText(const StatusView& v)
{
    const FiguresSnapshot& g = v.gateway;
    Writer w;
    w.family("tessaly_build_info", "gauge", "The gateway's version, as a label; always 1.");
    // The value is always 1; only the version label carries information.
    w.sample("tessaly_build_info", label("version", v.version), 1);
    w.family("tessaly_database_up", "gauge",
        "1 when the status server's read-only database connection answered its last read, else 0.");
    w.sample("tessaly_database_up", {}, v.store.databaseUp ? 1 : 0);
    w.family("tessaly_provider_connected", "gauge",
        "1 while the gateway works connected to its provider (published server status 1 or 2), else 0.");
    // An absent server status counts as 0, so the gauge reads 0 until a status is published.
    w.sample("tessaly_provider_connected", {}, g.serverStatus.value_or(0) != 0 ? 1 : 0);
    // leaseHolder is optional. Without a value, the whole family is skipped, HELP and TYPE lines
    // included.
    if (g.leaseHolder) {
        w.family("tessaly_lease_holder", "gauge",
            "1 while this gateway sends (it holds the database's lease, or is the only gateway on it), 0 while it "
            "stands by.");
        w.sample("tessaly_lease_holder", {}, *g.leaseHolder ? 1 : 0);
    }

    w.family("tessaly_queue_messages", "gauge",
        "Rows of Sms_Sms of the last 30 days per send state code (code 0 by send time, the others by "
        "the time they were sent).");
    for (auto it = v.queueByCode.cbegin(); it != v.queueByCode.cend(); ++it)
        w.sample("tessaly_queue_messages", label("code", QString::number(it.key())), double(it.value()));
    w.family("tessaly_messages_sent_total", "counter",
        "Messages whose send the gateway settled since it started, per result: accepted by the provider, "
        "refused by it (wrong number, an error text, no credit), failed (never received after a send without "
        "an answer).");
    for (auto it = g.sent.cbegin(); it != g.sent.cend(); ++it)
        w.sample("tessaly_messages_sent_total", label("result", QString::fromLatin1(SentResultName(it.key()))),
            double(it.value()));
    w.family("tessaly_provider_calls_total", "counter",
        "Provider calls since the gateway started, per operation and outcome (ok, fault: a SOAP fault, error: no "
        "answer, an HTTP error or an unreadable answer).");
    // Operations form the outer loop and outcomes the inner one. Each pair gives one sample whose
    // two labels are joined by a comma, as operation="x",outcome="ok".
    for (auto op = g.providerCalls.cbegin(); op != g.providerCalls.cend(); ++op)
        for (auto o = op->calls.cbegin(); o != op->calls.cend(); ++o)
            w.sample("tessaly_provider_calls_total",
                label("operation", op.key()) + ',' + label("outcome", QString::fromLatin1(CallOutcomeName(o.key()))),
                double(o.value()));
    w.family("tessaly_provider_call_duration_seconds", "histogram", "How long provider calls took, per operation.");
    for (auto op = g.providerCalls.cbegin(); op != g.providerCalls.cend(); ++op) {
        const QByteArray opLabel = label("operation", op.key());
        // Bucket samples must be cumulative: per-bucket counts of 2, 3 and 1 are written as 2, 5
        // and 6, each labelled le with its upper bound.
        qint64 cumulative = 0;
        for (size_t i = 0; i < kCallDurationBuckets.size(); ++i) {
            cumulative += op->buckets[i];
            w.sample("tessaly_provider_call_duration_seconds_bucket",
                opLabel + ',' + label("le", QString::fromLatin1(number(kCallDurationBuckets[i]))), double(cumulative));
        }
        // The +Inf bucket takes op->count, the operation's total, because the format requires it
        // to equal _count.
        w.sample("tessaly_provider_call_duration_seconds_bucket", opLabel + ",le=\"+Inf\"", double(op->count));
        w.sample("tessaly_provider_call_duration_seconds_sum", opLabel, op->sumSeconds);
        w.sample("tessaly_provider_call_duration_seconds_count", opLabel, double(op->count));
    }
    w.family("tessaly_deliveries_total", "counter",
        "Delivery states the provider reported that changed a message's state, per new send state code.");
    for (auto it = g.deliveries.cbegin(); it != g.deliveries.cend(); ++it)
        w.sample("tessaly_deliveries_total", label("code", QString::number(it.key())), double(it.value()));
    w.family("tessaly_received_total", "counter", "Received messages handed to the database since the gateway started.");
    w.sample("tessaly_received_total", {}, double(g.received));
    w.family("tessaly_receipts_printed_total", "counter", "Receipts printed and counted since the gateway started.");
    w.sample("tessaly_receipts_printed_total", {}, double(g.receiptsPrinted));
    w.family("tessaly_receipt_failures_total", "counter", "Receipt prints that failed since the gateway started.");
    w.sample("tessaly_receipt_failures_total", {}, double(g.receiptFailures));
    // Without a numeric credit answer, the gauge is left out rather than reported as 0.
    if (g.credit) {
        w.family("tessaly_credit", "gauge", "The last credit answer of the provider that was a number.");
        w.sample("tessaly_credit", {}, *g.credit);
    }
    if (g.lastAcceptedSend.isValid()) {
        w.family("tessaly_last_accepted_send_timestamp_seconds", "gauge",
            "When the provider last accepted a message (Unix time).");
        w.sample("tessaly_last_accepted_send_timestamp_seconds", {}, epochSeconds(g.lastAcceptedSend));
    }
    // The process families carry no tessaly_ prefix; their figures come from v.process.
    w.family("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
    w.sample("process_resident_memory_bytes", {}, double(v.process.residentBytes));
    w.family("process_cpu_seconds_total", "counter", "Total user and system CPU time spent in seconds.");
    w.sample("process_cpu_seconds_total", {}, v.process.cpuSeconds);
    w.family("process_start_time_seconds", "gauge", "Start time of the process since unix epoch in seconds.");
    w.sample("process_start_time_seconds", {}, v.process.startTimeSeconds);
    return w.text();
}
