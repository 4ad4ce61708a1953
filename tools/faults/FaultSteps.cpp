/*
 * Shared steps of the fault runs: progress output, the simulator's normal scenario, and the
 * settling and final counting around a running gateway. Settle polls the database once a second.
 * It uses a digest of every row's code, try number and reference to see progress, and it stops
 * when no row is open, when the digest has not changed for the stall time, or when the gateway
 * process is gone. QueueAfterFault builds on Settle to check that rows added after a fault leave
 * without a restart. Finish stops the gateway, records the integrity check, hands the rows and
 * logged sends to Tally and saves the provider log, so it comes last in a fault.
 */
#include "FaultSteps.h"

#include <QJsonArray>
#include <QMap>

#include <cstdio>

namespace {
// Counts the rows the gateway still works on: a NULL feedback or one of the same codes that
// stillOpen in Figures.cpp lists.
qint64 openRows(SchoolDb& db)
{
    return db.Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack IS NULL OR Send_FeedBack IN (0, 2, 5, 7, 10)");
}

// The rows' states, to tell whether the gateway still gets anywhere.
QString rowStates(SchoolDb& db)
{
    // Each row adds "code/try/ref;" in the order Messages() returns them, so a change to any of
    // the three in any row changes the digest.
    QString digest;
    for (const MessageRow& r : db.Messages())
        digest += QString("%1/%2/%3;").arg(r.code.toString()).arg(r.tryNo).arg(r.refCode.toString());
    return digest;
}
}

void Say(const QString& fault, const QString& text)
{
    // Flushed at once so that progress shows up while a long fault is still running.
    std::fprintf(stderr, "[%s] %s\n", qPrintable(fault), qPrintable(text));
    std::fflush(stderr);
}

QJsonObject Delayed(int maxMs)
{
    // A delay range from 0 to maxMs, the form NormalScenario and inboxScenario use for their
    // operation rules.
    return QJsonObject {{"delay_ms", QJsonArray {0, maxMs}}};
}

QJsonObject NormalScenario(int sendDelayMs)
{
    // Message IDs start at 5001, every delivery reports SentToMobile at 0 s, and GetMessageID uses
    // Delayed's default of 300 ms.
    return QJsonObject {
        {"credit", QJsonObject {{"default", "2500000"}}},
        {"send", QJsonObject {{"first_message_id", 5001}, {"default", "accept"}}},
        {"delivery", QJsonObject {{"default", QJsonArray {QJsonObject {{"after_s", 0}, {"state", "SentToMobile"}}}}}},
        {"operations", QJsonObject {{"SendMessage", Delayed(sendDelayMs)}, {"GetMessageID", Delayed()}}},
    };
}

QString CodeCounts(SchoolDb& db)
{
    // QMap keeps the codes sorted by their text, so "10" comes before "2", and "NULL" gets its own
    // key.
    QMap<QString, int> n;
    for (const MessageRow& r : db.Messages())
        n[r.code.isNull() ? QString("NULL") : r.code.toString()] += 1;
    QStringList out;
    for (auto it = n.cbegin(); it != n.cend(); ++it)
        out << QString("%1x%2").arg(it.key()).arg(it.value());
    return out.join(' ');
}

bool WaitForFirstSend(TestBed& bed, int timeoutMs)
{
    // Polls the simulator's request log every 100 ms; true as soon as one SendMessage request
    // appears, false when timeoutMs passes first.
    return WaitFor([&] { return !bed.Sim().Requests("SendMessage").isEmpty(); }, timeoutMs, 100);
}

void Settle(TestBed& bed, Figures& f, const FaultOptions& o, int retryWaitS)
{
    // Both limits are stretched by the longest retry wait, so a message the gateway holds back is
    // not taken for a stall. For example, settleS 180, stallS 90 and a 90 s wait give a 270 s
    // limit and a 180 s stall.
    const int limitS = o.settleS + retryWaitS;
    const int stallS = o.stallS + retryWaitS;
    QElapsedTimer t;
    t.start();
    // Restarted whenever the digest changes, so it measures how long the rows have stayed still.
    QElapsedTimer still;
    still.start();
    QString last = rowStates(bed.Db());
    bool stalled = false;
    // Checked once a second; stalled is recomputed on each check, so after WaitFor it holds the
    // state of the last check.
    const bool settled = WaitFor(
        [&] {
            const QString now = rowStates(bed.Db());
            if (now != last) {
                last = now;
                still.restart();
            }
            stalled = still.elapsed() >= qint64(stallS) * 1000;
            return openRows(bed.Db()) == 0 || stalled || !bed.GatewayRunning();
        },
        limitS * 1000, 1000);
    const QString codes = CodeCounts(bed.Db());
    // Only the first matching outcome is recorded, and the gateway having ended is tested first,
    // before the open rows.
    if (!bed.GatewayRunning())
        f.problems << "the gateway ended by itself while messages were open";
    else if (openRows(bed.Db()) == 0)
        f.notes << QString("settled %1 s after the fault (limit %2 s)").arg(t.elapsed() / 1000).arg(limitS);
    else if (stalled)
        f.notes << QString("stuck: no row changed for %1 s (codes %2)").arg(stallS).arg(codes);
    else if (!settled)
        f.notes << QString("not settled within %1 s (codes %2)").arg(limitS).arg(codes);
}

void QueueAfterFault(TestBed& bed, Figures& f, const Wave& after, const FaultOptions& o, int retryWaitS)
{
    // The highest Sms_Id before queueing separates the new wave from the rows already there;
    // COALESCE gives 0 on an empty table, so then every row counts as new.
    const qint64 last = bed.Db().Scalar("SELECT COALESCE(MAX(Sms_Id), 0) FROM Sms_Sms");
    bed.Db().Queue(after, kLine, o.tryMax);
    Settle(bed, f, o, retryWaitS);
    // Only new rows still due (NULL or 0) count as never sent; the other fates of new rows are
    // left to Settle's notes and Tally.
    const qint64 due = bed.Db().Scalar(QString("SELECT COUNT(*) FROM Sms_Sms WHERE Sms_Id > %1 AND "
                                               "(Send_FeedBack IS NULL OR Send_FeedBack = 0)")
                                           .arg(last));
    if (due > 0)
        f.problems << QString("%1 of the %2 messages queued after the fault were never sent: the cycle did not "
                              "resume by itself")
                          .arg(due)
                          .arg(after.Size());
}

void Finish(TestBed& bed, Figures& f, const QElapsedTimer& clock, GivingUp givingUp)
{
    // Read before StopGateway, so a gateway that had already ended is not blamed for an unclean
    // SIGTERM.
    const bool wasRunning = bed.GatewayRunning();
    const int exitCode = bed.StopGateway();
    if (wasRunning && exitCode != 0)
        f.problems << QString("the gateway did not end cleanly on SIGTERM (exit %1)").arg(exitCode);
    const QString check = bed.Db().IntegrityCheck();
    // A failure recorded earlier, for example by a kill loop, is kept; only "-" or "ok" gives way
    // to the final check.
    if (f.integrity == "-" || f.integrity == "ok")
        f.integrity = check;
    Tally(f, bed.Db().Messages(), bed.Sim().Requests("SendMessage"), givingUp);
    const int errors = bed.GatewayLines("error");
    if (errors > 0)
        f.notes << QString("%1 error lines in gateway.log").arg(errors);
    f.notes << QString("%1 SendMessage calls").arg(bed.Sim().Requests("SendMessage").size());
    f.seconds = clock.elapsed() / 1000.0;
    bed.SaveProviderLog();
}
