#include "Faults.h"

#include "FaultSteps.h"
#include "ProviderRelay.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
const int kTickMs = 2000;  // the gateway's main tick: a standby tries to take the lease at each
// What the take-over's measurement may add: the database polled every kPollMs, a statement.
const int kPollMs = 20;
const int kMeasureSlackMs = 500;
// The status line of a gateway that waits for the lease ("another server is sending: ").
const char* const kWaitsLine = "[status] سرور ديگري در حال ارسال است: ";

// The PID in the lease row's holder ("<host> pid <n> ..."); 0 when the lease is free or released.
qint64 holderPid(SchoolDb& db)
{
    static const QRegularExpression pid(" pid (\\d+)");
    const QRegularExpressionMatch m =
        pid.match(db.Text("SELECT Holder FROM Tessaly_Lease WHERE Id = 1 AND Expiry IS NOT NULL"));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

qint64 jsonId(const QJsonValue& v)
{
    return v.isString() ? v.toString().toLongLong() : v.toInteger();
}

// The checking IDs the provider accepted so far.
QSet<qint64> acceptedIds(ProviderSim& sim)
{
    QSet<qint64> ids;
    for (const QJsonObject& s : sim.Requests("SendMessage"))
        for (const QJsonValue& a : s.value("accepted").toArray())
            ids.insert(jsonId(a.toObject().value("checking")));
    return ids;
}

// Messages the provider accepted more than once so far.
int sentTwice(ProviderSim& sim)
{
    QHash<qint64, int> n;
    for (const QJsonObject& s : sim.Requests("SendMessage"))
        for (const QJsonValue& a : s.value("accepted").toArray())
            n[jsonId(a.toObject().value("checking"))] += 1;
    return int(std::count_if(n.cbegin(), n.cend(), [](int c) { return c > 1; }));
}

QString spread(QList<qint64> ms)
{
    if (ms.isEmpty())
        return "none";
    std::sort(ms.begin(), ms.end());
    return QString("min %1 ms, median %2 ms, max %3 ms").arg(ms.first()).arg(ms[ms.size() / 2]).arg(ms.last());
}

// One standby fault: two program folders on one database, each gateway in turn the holder.
class StandbyRun {
public:
    StandbyRun(TestBed& bed, Figures& f, const FaultOptions& o)
        : m_bed(bed), m_f(f), m_o(o), m_limitMs(o.leaseS * 1000 + kTickMs + kMeasureSlackMs)
    {
        m_gw[0] = &bed.Gateway();
        m_gw[1] = &bed.AddGateway("second");
        const int cycles = o.standbyKills + 2;
        for (int i = 0; i < cycles; ++i)
            m_waveSizes << o.standbyMessages * (i + 1) / cycles - o.standbyMessages * i / cycles;
    }

    // Starts the first gateway, waits until it holds the lease, then starts the standby.
    bool Start()
    {
        m_gw[0]->Start("the first holder");
        if (!WaitFor([&] { return holderPid(m_bed.Db()) == m_gw[0]->Pid(); }, 30000, 100)) {
            m_f.problems << "the first gateway did not take the lease within 30 s of its start";
            return false;
        }
        m_holder = 0;
        return startStandby("the standby");
    }

    // Frozen with no batch marked (between two batches of a pass when the poll catches one,
    // else after its pass, before the next wave), past its lease, and resumed after the take-over.
    void FreezeBetweenBatches()
    {
        GatewayProcess& holder = *m_gw[m_holder];
        const qint64 logBefore = holder.LogSize();
        const qint64 before = maxId();
        // Singles: one batch each, so that the pass has many gaps between its batches.
        m_bed.Db().Queue(Wave {{}, nextWaveSize()}, kLine, m_o.tryMax);
        const QString newRows = QString("FROM Sms_Sms WHERE Sms_Id > %1").arg(before);
        auto between = [&] {
            return m_bed.Db().Scalar("SELECT COUNT(*) " + newRows + " AND Send_FeedBack = 10") == 0 &&
                m_bed.Db().Scalar("SELECT COUNT(*) " + newRows + " AND Send_FeedBack = 0") > 0 &&
                m_bed.Db().Scalar("SELECT COUNT(*) " + newRows + " AND Send_FeedBack NOT IN (0, 10)") > 0;
        };
        bool midPass = false;
        QElapsedTimer t;
        t.start();
        while (!midPass && t.elapsed() < 60000 && m_bed.Db().Scalar("SELECT COUNT(*) " + newRows +
                                                                   " AND Send_FeedBack = 0") > 0) {
            if (between()) {
                holder.Freeze();
                // Frozen: what it wrote stands still. No batch marked, no transaction open.
                if (between() && m_bed.Db().WriteLockFree())
                    midPass = true;
                else
                    holder.Resume();
            }
            if (!midPass)
                Pause(2);
        }
        if (!midPass) {
            // After its pass: frozen once everything is settled, the next wave queued meanwhile.
            WaitFor([&] { return openRows() == 0; }, 60000, 100);
            WaitFor([&] {
                holder.Freeze();
                if (m_bed.Db().WriteLockFree())
                    return true;
                holder.Resume();
                return false;
            }, 10000, 50);
            m_bed.Db().Queue(nextWave(), kLine, m_o.tryMax);
        }
        const QString where = midPass ? QString("between two batches of its pass") : QString("after its pass");
        const qint64 ms = takeOver(QString("frozen %1").arg(where));
        if (ms < 0) {
            holder.Resume();
            return;
        }
        // Resumed once the new holder has sent something.
        const int accepted = int(acceptedIds(m_bed.Sim()).size());
        WaitFor([&] { return int(acceptedIds(m_bed.Sim()).size()) > accepted; }, 30000, 100);
        holder.Resume();
        checkStandsBy(holder, logBefore, "the gateway frozen between two batches");
        m_f.notes << QString("frozen (SIGSTOP) %1: taken over after %2 ms; resumed, it stood by").arg(where).arg(ms);
    }

    // Frozen after it marked a batch and sent it, before the provider got the request (held by
    // the relay); the request reaches the provider only after the new holder's re-check asked
    // for its messages and had time to send them again.
    void FreezeBetweenMarkAndRequest(ProviderRelay& relay, const RetrySettings& retry)
    {
        WaitFor([&] { return openRows() == 0; }, 60000, 250);
        GatewayProcess& holder = *m_gw[m_holder];
        const qint64 logBefore = holder.LogSize();
        relay.HoldNextSend([&holder] { holder.Freeze(); });
        m_bed.Db().Queue(nextWave(), kLine, m_o.tryMax);
        if (!WaitFor([&] { return relay.Holding(); }, 60000, 50)) {
            m_f.problems << "mark-request freeze: no SendMessage within 60 s of the queueing";
            relay.Release();
            return;
        }
        QList<qint64> marked;
        const QString ids = idList("SELECT Sms_Id FROM Sms_Sms WHERE Send_FeedBack = 10", &marked);
        const QSet<qint64> accepted = acceptedIds(m_bed.Sim());
        const bool reached = std::any_of(marked.cbegin(), marked.cend(), [&](qint64 id) { return accepted.contains(id); });
        if (marked.isEmpty() || reached)
            m_f.problems << QString("mark-request freeze: %1 rows marked, %2 of them already at the provider")
                                .arg(marked.size())
                                .arg(reached ? "some" : "none");
        const qint64 ms = takeOver("frozen between a mark and its request");
        if (ms < 0) {
            relay.Release();
            holder.Resume();
            return;
        }
        // The new holder asks about the marked messages (and would send them again once it
        // believed them never received).
        QElapsedTimer since;
        since.start();
        const bool asked = WaitFor(
            [&] {
                for (const QJsonObject& r : m_bed.Sim().Requests("GetMessageID"))
                    if (marked.contains(jsonId(r.value("params").toObject().value("CheckingMessageSentID"))))
                        return true;
                return false;
            },
            120000, 250);
        const int holdS = retry.neverReceivedAfterSec + retry.restSec + retry.DelayAfterCall(1) + 2 * kTickMs / 1000;
        Pause(std::max<qint64>(0, holdS * 1000 - since.elapsed()));
        if (!holder.Running())
            m_f.problems << "mark-request freeze: the frozen gateway ended before its request was let through";
        relay.Release();
        Pause(200);
        holder.Resume();
        // Its answer comes back to it; it writes the outcomes.
        WaitFor([&] { return m_bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 10 AND Sms_Id IN (" +
                                             ids + ")") == 0; },
            30000, 250);
        checkStandsBy(holder, logBefore, "the gateway frozen between a mark and its request");
        const int twice = sentTwice(m_bed.Sim());
        if (twice > 0)
            m_f.problems << QString("mark-request freeze: %1 messages sent twice").arg(twice);
        m_f.notes << QString("frozen (SIGSTOP) between the mark of %1 messages and its request (held on the way): "
                             "taken over after %2 ms; the new holder %3; the request reached the provider %4 s after "
                             "the take-over")
                         .arg(marked.size())
                         .arg(ms)
                         .arg(asked ? "asked about them" : "never asked about them")
                         .arg(holdS);
    }

    // The holder killed at a random moment after it took over, the killed one restarted as the
    // next standby once the other took over.
    void Kills()
    {
        QRandomGenerator rng(m_o.seed);
        QList<qint64> takeOvers;
        for (int run = 0; run < m_o.standbyKills; ++run) {
            m_bed.Db().Queue(nextWave(), kLine, m_o.tryMax);
            const int after = m_o.killMinMs + int(rng.bounded(m_o.killMaxMs - m_o.killMinMs + 1));
            Pause(after);
            GatewayProcess& holder = *m_gw[m_holder];
            if (!holder.Running())
                m_f.problems << QString("kill %1: the holder ended by itself").arg(run + 1);
            holder.Kill();
            if (m_bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 10") > 0)
                ++m_killsWithMarks;
            const qint64 ms = takeOver(QString("SIGKILL %1 after %2 ms").arg(run + 1).arg(after));
            if (ms < 0)
                break;
            takeOvers << ms;
            if (!startStandby(QString("restarted after SIGKILL %1").arg(run + 1)))
                return;
            const QString check = m_bed.Db().IntegrityCheck();
            if (check != "ok" && m_f.integrity == "ok")
                m_f.integrity = QString("kill %1: %2").arg(run + 1).arg(check);
            if ((run + 1) % 5 == 0)
                Say(m_f.fault, QString("kill %1/%2, codes %3").arg(run + 1).arg(m_o.standbyKills).arg(CodeCounts(m_bed.Db())));
        }
        m_f.notes << QString("take-over after SIGKILL (%1 kills, %2-%3 ms after the next wave was queued, "
                             "FAULTS_SEED=%4): %5 "
                             "(limit: lease %6 s + tick %7 ms + %8 ms of measuring)")
                         .arg(m_o.standbyKills)
                         .arg(m_o.killMinMs)
                         .arg(m_o.killMaxMs)
                         .arg(m_o.seed)
                         .arg(spread(takeOvers))
                         .arg(m_o.leaseS)
                         .arg(kTickMs)
                         .arg(kMeasureSlackMs);
        m_f.notes << QString("%1 of the kills left a batch marked (code 10) for the next holder to settle")
                         .arg(m_killsWithMarks);
    }

    GatewayProcess& Second() { return *m_gw[1]; }

private:
    GatewayProcess& Standby() { return *m_gw[1 - m_holder]; }
    int nextWaveSize() { return m_waveSizes.value(m_wave++, 0); }
    Wave nextWave()
    {
        const int size = nextWaveSize();
        return Wave {{std::min(size, 89)}, std::max(0, size - 89)};
    }
    qint64 maxId() { return m_bed.Db().Scalar("SELECT COALESCE(MAX(Sms_Id), 0) FROM Sms_Sms"); }
    qint64 openRows()
    {
        return m_bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack IN (0, 10)");
    }
    QString idList(const QString& sql, QList<qint64>* ids)
    {
        QStringList out;
        for (const QString& id : m_bed.Db().Text("SELECT group_concat(Sms_Id) FROM (" + sql + ")").split(',', Qt::SkipEmptyParts)) {
            out << id;
            ids->append(id.toLongLong());
        }
        return out.isEmpty() ? QString("0") : out.join(',');
    }

    // Starts the gateway that does not hold the lease and waits until it says that it waits.
    bool startStandby(const QString& note)
    {
        GatewayProcess& standby = Standby();
        standby.Start(note);
        if (!WaitFor([&] { return standby.SaidSinceStart(kWaitsLine); }, 30000, 100)) {
            m_f.problems << QString("%1: the standby did not say within 30 s that it waits").arg(note);
            return false;
        }
        return true;
    }

    // Waits until the standby holds the lease: the milliseconds since now, or -1 (a problem).
    qint64 takeOver(const QString& what)
    {
        GatewayProcess& next = Standby();
        QElapsedTimer t;
        t.start();
        const qint64 pid = next.Pid();
        const bool taken = WaitFor([&] { return holderPid(m_bed.Db()) == pid; }, m_limitMs * 4, kPollMs);
        const qint64 ms = t.elapsed();
        if (!taken) {
            m_f.problems << QString("%1: the standby did not take over within %2 ms").arg(what).arg(m_limitMs * 4);
            return -1;
        }
        if (ms > m_limitMs)
            m_f.problems << QString("%1: taken over after %2 ms, more than the lease and a tick (%3 ms)")
                                .arg(what)
                                .arg(ms)
                                .arg(m_limitMs);
        m_holder = 1 - m_holder;
        return ms;
    }

    // The resumed gateway must have seen that it lost the lease, and stand by.
    void checkStandsBy(GatewayProcess& resumed, qint64 logBefore, const QString& who)
    {
        if (!WaitFor([&] { return resumed.LoggedAfter(logBefore, "lost the database's lease"); }, 15000, 100))
            m_f.problems << QString("%1 did not say within 15 s of its resumption that it lost the lease").arg(who);
        if (holderPid(m_bed.Db()) == resumed.Pid())
            m_f.problems << QString("%1 holds the lease again after its resumption").arg(who);
    }

    TestBed& m_bed;
    Figures& m_f;
    const FaultOptions& m_o;
    const qint64 m_limitMs;
    GatewayProcess* m_gw[2] {};
    int m_holder = 0;
    QList<int> m_waveSizes;
    int m_wave = 0;
    int m_killsWithMarks = 0;
};
}

Figures RunStandbyFault(const QString& folder, const FaultOptions& o)
{
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = "standby";
    f.integrity = "ok";
    const RetrySettings retry = o.ShortenedRetry();
    TestBed bed(folder, NormalScenario(), o.readSec, retry);
    ProviderRelay relay(bed.Sim().Port());
    bed.SetProviderHost(relay.Host());
    bed.SetMoreSettings(QString("[Lease]\r\nLeaseSec=%1\r\n").arg(o.leaseS).toUtf8());
    StandbyRun run(bed, f, o);
    if (run.Start()) {
        Say(f.fault, "frozen between two batches");
        run.FreezeBetweenBatches();
        Say(f.fault, "frozen between a mark and its request");
        run.FreezeBetweenMarkAndRequest(relay, retry);
        Say(f.fault, QString("%1 kills").arg(o.standbyKills));
        run.Kills();
        Say(f.fault, "kills done; both run until every message settles");
        // Every message asks for delivery follow-up: the delivery poll needs its time for them
        // (about 6 a second measured), beyond the re-check's waits.
        Settle(bed, f, o, retry.LongestWait() + o.standbyMessages / 5);
    }
    // The second folder's gateway first; Finish stops the first and counts.
    GatewayProcess& second = run.Second();
    const bool wasRunning = second.Running();
    const int code = second.Stop();
    if (wasRunning && code != 0)
        f.problems << QString("the second gateway did not end cleanly on SIGTERM (exit %1)").arg(code);
    if (const int errors = second.Lines("error"); errors > 0)
        f.notes << QString("%1 error lines in second/gateway.log").arg(errors);
    Finish(bed, f, clock, GivingUp::Never);
    return f;
}
