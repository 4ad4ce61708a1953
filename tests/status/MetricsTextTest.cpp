// /metrics in Prometheus' text format, checked by Prometheus' own promtool.
#include "status/MetricsText.h"
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Every figure is filled in, with one operation name holding a quote, a backslash and a newline so
// that label escaping is exercised.
StatusView aView()
{
    FiguresSnapshot g;
    g.started = QDateTime::currentDateTime();
    // Failed with a count of 0 must still appear as a zero sample.
    g.sent = {{SentResult::Accepted, 3}, {SentResult::Refused, 1}, {SentResult::Failed, 0}};
    // Pairs of code and count; code 3 is expected as tessaly_deliveries_total{code="3"} 2.
    g.deliveries = {{3, 2}, {7, 3}};
    g.received = 2;
    g.receiptsPrinted = 1;
    g.credit = 2500000;
    g.lastAcceptedSend = QDateTime::fromSecsSinceEpoch(1700000000);
    g.serverStatus = 1;
    CallFigures call;
    call.calls = {{CallOutcome::Ok, 2}, {CallOutcome::Fault, 1}};
    call.count = 3;
    // Bucket 0 holds 2 calls and bucket 5 holds 1. The expected lines show le="0.05" 2 and
    // le="2.5" 3, so the text sums the buckets upward.
    call.buckets[0] = 2;
    call.buckets[5] = 1;
    call.sumSeconds = 2.1;
    g.providerCalls.insert(QStringLiteral("SendMessage"), call);
    g.providerCalls.insert(QStringLiteral("Odd\"name\\\n"), call);  // escaped, whatever it holds
    StoreFigures store;
    store.databaseUp = true;
    store.serverNow = g.started;
    store.sent = {{QDateTime(g.started.date(), QTime(g.started.time().hour(), 0)), 3, true, 4}};
    store.queued = {{QDateTime(g.started.date(), QTime(g.started.time().hour(), 0)), 2}};
    // The process figures come out as resident memory 1000, CPU seconds 0.5 and start time
    // 1700000000.
    return BuildStatusView(QStringLiteral("5.22.0"), g.started, g, store, ProcessFigures {1000, 0.5, 1.7e9});
}
}

TEST(MetricsText, PromtoolFindsNoProblem)
{
    const QByteArray text = MetricsText(aView());
    QProcess promtool;
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(promtool.waitForStarted(10000)) << "promtool (Debian's prometheus package) is not installed";
    promtool.write(text);
    promtool.closeWriteChannel();
    ASSERT_TRUE(promtool.waitForFinished(30000));
    // On failure, promtool's complaints are printed with the text it read.
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAll().toStdString() << "\n" << text.toStdString();
}

TEST(MetricsText, TheFiguresAsSamples)
{
    const QString text = QString::fromUtf8(MetricsText(aView()));
    // Each expected line must appear whole and end in a newline, so a value like 3 cannot match
    // the start of 30.
    for (const char* line : {"tessaly_build_info{version=\"5.22.0\"} 1", "tessaly_database_up 1",
             "tessaly_provider_connected 1", "tessaly_queue_messages{code=\"0\"} 2",
             "tessaly_queue_messages{code=\"3\"} 4", "tessaly_messages_sent_total{result=\"accepted\"} 3",
             "tessaly_messages_sent_total{result=\"refused\"} 1", "tessaly_messages_sent_total{result=\"failed\"} 0",
             "tessaly_provider_calls_total{operation=\"SendMessage\",outcome=\"fault\"} 1",
             "tessaly_provider_call_duration_seconds_bucket{operation=\"SendMessage\",le=\"0.05\"} 2",
             "tessaly_provider_call_duration_seconds_bucket{operation=\"SendMessage\",le=\"2.5\"} 3",
             "tessaly_provider_call_duration_seconds_bucket{operation=\"SendMessage\",le=\"+Inf\"} 3",
             "tessaly_provider_call_duration_seconds_count{operation=\"SendMessage\"} 3",
             "tessaly_provider_calls_total{operation=\"Odd\\\"name\\\\\\n\",outcome=\"ok\"} 2",
             "tessaly_deliveries_total{code=\"3\"} 2", "tessaly_received_total 2", "tessaly_receipts_printed_total 1",
             "tessaly_receipt_failures_total 0", "tessaly_credit 2500000",
             "tessaly_last_accepted_send_timestamp_seconds 1700000000", "process_resident_memory_bytes 1000",
             "process_cpu_seconds_total 0.5", "process_start_time_seconds 1700000000"})
        EXPECT_TRUE(text.contains(QLatin1String(line) + QLatin1Char('\n'))) << line << "\n" << text.toStdString();
}

// A default snapshot with empty store and process figures.
TEST(MetricsText, FiguresNotKnownYetAreLeftOut)
{
    FiguresSnapshot g;
    const QString text = QString::fromUtf8(MetricsText(
        BuildStatusView(QStringLiteral("5.22.0"), QDateTime::currentDateTime(), g, StoreFigures(), ProcessFigures())));
    // The database and provider gauges report 0 when unknown.
    EXPECT_TRUE(text.contains(QLatin1String("tessaly_database_up 0\n")));
    EXPECT_TRUE(text.contains(QLatin1String("tessaly_provider_connected 0\n")));
    // Credit and last send time have no value yet, so they are left out rather than shown as 0.
    // The trailing space rules out longer names that share the prefix.
    EXPECT_FALSE(text.contains(QLatin1String("tessaly_credit ")));
    EXPECT_FALSE(text.contains(QLatin1String("tessaly_last_accepted_send_timestamp_seconds ")));
}
