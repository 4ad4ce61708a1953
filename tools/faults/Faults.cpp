/*
 * Runs three fault kinds against a test bed made of a database, a provider simulator and a gateway
 * process, and collects each run's outcome into Figures. The kill fault and the inbox kill fault
 * start the gateway again and again and SIGKILL it after a random delay from a seeded generator,
 * checking the database's integrity after each kill. A last gateway then runs until everything
 * settles. The database fault keeps one gateway process running while its writes are refused
 * twice, either by an exclusive write lock or by a file size limit of 0, and then checks that
 * messages queued afterwards still leave.
 */
#include "Faults.h"

#include "FaultSteps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>
#include <sys/resource.h>

namespace {
// The kills that came after the provider accepted a send and before its answer can have reached
// the gateway (the delay it was answered with, and 50 ms more).
int killsInFlight(const QList<QDateTime>& kills, const QList<QJsonObject>& sends)
{
    // Each accepted send has a window from the time the simulator logged it to that time plus its
    // answer delay and 50 ms. A send counts once even when several kills fall in its window:
    // logged at t with delay_ms 700, a kill at t+720 ms counts, one at t+760 ms does not.
    int n = 0;
    for (const QJsonObject& r : sends) {
        if (r.value("accepted").toArray().isEmpty())
            continue;
        const QDateTime taken = QDateTime::fromString(r.value("time").toString(), Qt::ISODateWithMs);
        const QDateTime answered = taken.addMSecs(r.value("delay_ms").toInt() + 50);
        for (const QDateTime& k : kills)
            if (k >= taken && k <= answered) {
                ++n;
                break;
            }
    }
    return n;
}

void setFileSizeLimit(qint64 pid, rlim_t soft, rlim_t* previous)
{
    // Reads the process's RLIMIT_FSIZE and changes only the soft limit, keeping the hard one. With
    // soft 0, any write that would extend a file exceeds the limit. The old soft limit goes to
    // *previous when asked for, so the caller can restore it, and a failing prlimit throws.
    struct rlimit old { };
    if (prlimit(pid_t(pid), RLIMIT_FSIZE, nullptr, &old) != 0)
        throw std::runtime_error(QString("prlimit of PID %1 cannot be read").arg(pid).toStdString());
    struct rlimit next = old;
    next.rlim_cur = soft;
    if (prlimit(pid_t(pid), RLIMIT_FSIZE, &next, nullptr) != 0)
        throw std::runtime_error(QString("prlimit of PID %1 cannot be set").arg(pid).toStdString());
    if (previous)
        *previous = old.rlim_cur;
}
}

Figures RunKillFault(const QString& folder, const FaultOptions& o)
{
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = "kill -9";
    f.integrity = "ok";
    // Shortened waits keep the many restarts and the final settling brief; Settle gets
    // retry.LongestWait() to match them.
    const RetrySettings retry = o.ShortenedRetry();
    TestBed bed(folder, NormalScenario(o.killSendDelayMs), o.readSec, retry);
    QRandomGenerator rng(o.seed);
    // Each wave queues a group of 89 and 4 single messages.
    const Wave wave {{89}, 4};
    int queuedWaves = 0;
    int badChecks = 0;
    QList<QDateTime> kills;
    for (int run = 0; run < o.killRuns; ++run) {
        // The next wave as soon as the last one has left the queue (or its turn has come), so
        // that many kills find a dispatch pass at work.
        const bool queueEmpty = bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0") == 0;
        // A wave is queued when nothing is due any more or when the run reaches the wave's share
        // of the runs, and never more than killWaves waves. With killRuns 100 and killWaves 8, the
        // latest runs are 0, 12, 25, 37, 50, 62, 75 and 87 (queuedWaves*100/8 in integer
        // division).
        if (queuedWaves < o.killWaves && (queueEmpty || run >= queuedWaves * o.killRuns / o.killWaves)) {
            bed.Db().Queue(wave, kLine, o.tryMax);
            ++queuedWaves;
        }
        // Uniform over [killMinMs, killMaxMs]: bounded(n) yields 0 to n-1, hence the +1, so 1000
        // and 5000 allow 4001 delays.
        const int after = o.killMinMs + int(rng.bounded(o.killMaxMs - o.killMinMs + 1));
        bed.StartGateway(QString("run %1: SIGKILL after %2 ms").arg(run + 1).arg(after));
        Pause(after);
        // A gateway that exited before its kill is a problem, but the run goes on and KillGateway
        // is still called.
        if (!bed.GatewayRunning())
            f.problems << QString("run %1: the gateway ended by itself before its kill").arg(run + 1);
        // Taken just before the kill, for killsInFlight to compare with the simulator's send
        // times.
        kills.append(QDateTime::currentDateTime());
        bed.KillGateway();
        const QString check = bed.Db().IntegrityCheck();
        // Only the first failed check keeps its run and text; the number of failures is appended
        // after the loop.
        if (check != "ok") {
            if (badChecks++ == 0)
                f.integrity = QString("run %1: %2").arg(run + 1).arg(check);
        }
        if ((run + 1) % 10 == 0)
            Say(f.fault, QString("run %1/%2, codes %3").arg(run + 1).arg(o.killRuns).arg(CodeCounts(bed.Db())));
    }
    if (badChecks > 0)
        f.integrity += QString(" (%1 of %2 checks failed)").arg(badChecks).arg(o.killRuns);
    f.notes << QString("%1 kills %2-%3 ms after the start (FAULTS_SEED=%4); %5 waves of %6; sends answered "
                       "after 0-%7 ms")
                   .arg(o.killRuns)
                   .arg(o.killMinMs)
                   .arg(o.killMaxMs)
                   .arg(o.seed)
                   .arg(queuedWaves)
                   .arg(wave.Describe())
                   .arg(o.killSendDelayMs);
    Say(f.fault, "kills done; the gateway now runs until every message settles");
    // A fresh gateway without kills finishes what the kills left, with Settle's limits allowing
    // for the longest retry wait.
    bed.StartGateway("settling after the kills");
    Settle(bed, f, o, retry.LongestWait());
    Finish(bed, f, clock);
    // Counted after Finish, from the same request log that Tally used.
    f.notes << QString("%1 kills fell while an accepted send's answer was on its way")
                   .arg(killsInFlight(kills, bed.Sim().Requests("SendMessage")));
    return f;
}

namespace {
// Provider IDs of received messages start here and rise by one per message, so the loops below can
// walk every ID up to the resume point.
const qint64 kFirstInboxId = 7001;

// The provider's inbox of the line holding the first `count` received messages, each List
// answered after 0 to 500 ms.
QJsonObject inboxScenario(int count)
{
    // Each message's ID, sender and body depend only on its index, so a scenario with more
    // messages holds the earlier ones unchanged.
    QJsonArray messages;
    for (int i = 0; i < count; ++i)
        messages.append(
            QJsonObject {{"ID", kFirstInboxId + i}, {"From", QString("0912%1").arg(1000000 + i)}, {"To", kLine},
                {"Date", "1403/01/15 10:20:00"}, {"Body", QString("received %1").arg(i + 1)}, {"IsUnicode", false}});
    // The normal scenario with an inbox and a slower List added; operations is copied out, changed
    // and written back because value() returns a copy.
    QJsonObject s = NormalScenario();
    s["inbox"] = QJsonObject {{kLine, messages}};
    QJsonObject ops = s.value("operations").toObject();
    ops["List"] = Delayed(500);
    s["operations"] = ops;
    return s;
}

qint64 resumePoint(SchoolDb& db)
{
    // The line's resume point is stored as text in xDescription of the Str_Config row whose xValue
    // is the line; the cast makes it a number.
    return db.Scalar(QString("SELECT CAST(xDescription AS INTEGER) FROM Str_Config WHERE xValue = '%1'").arg(kLine));
}
}

Figures RunInboxKillFault(const QString& folder, const FaultOptions& o)
{
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = "inbox kill -9";
    f.integrity = "ok";
    // The inbox every second, so that most kills find an inbox pass at work or close to one.
    TestBed bed(folder, inboxScenario(0), 1, RetrySettings());
    QRandomGenerator rng(o.seed);
    // At least one run, so the share below never divides by zero.
    const int runs = std::max(1, o.inboxRuns);
    int badChecks = 0;
    int lostAtSomeKill = 0;
    for (int run = 0; run < runs; ++run) {
        // A share of the messages more at each run: the passes always find new ones.
        const int offered = o.inboxMessages * (run + 1) / runs;
        // Replaced before each start, so the restarted gateway sees the larger inbox from its
        // first pass.
        bed.Sim().SetScenario(inboxScenario(offered));
        const int after = o.killMinMs + int(rng.bounded(o.killMaxMs - o.killMinMs + 1));
        bed.StartGateway(
            QString("inbox run %1: %2 messages offered, SIGKILL after %3 ms").arg(run + 1).arg(offered).arg(after));
        Pause(after);
        if (!bed.GatewayRunning())
            f.problems << QString("run %1: the gateway ended by itself before its kill").arg(run + 1);
        bed.KillGateway();
        const QString check = bed.Db().IntegrityCheck();
        // As in the kill fault, only the first failure keeps its run and text, but every failure
        // is counted.
        if (check != "ok" && badChecks++ == 0)
            f.integrity = QString("run %1: %2").arg(run + 1).arg(check);
        // Lost at this point: the resume point passed a message the procedure never got.
        const QHash<qint64, int> handed = bed.Db().ReceivedCounts();
        const qint64 resume = resumePoint(bed.Db());
        int lostNow = 0;
        // Checks only IDs already offered that the resume point has reached; later ones may still
        // be fetched. With 60 offered and resume point 7030, IDs 7001 to 7030 are checked.
        for (qint64 id = kFirstInboxId; id <= resume && id < kFirstInboxId + offered; ++id)
            if (!handed.contains(id))
                ++lostNow;
        // Keeps the largest count seen at any one kill rather than a sum, which would count a
        // message again at each later kill while it stayed missing.
        lostAtSomeKill = std::max(lostAtSomeKill, lostNow);
        if ((run + 1) % 10 == 0)
            Say(f.fault,
                QString("run %1/%2: %3 of %4 handed, resume point %5")
                    .arg(run + 1)
                    .arg(runs)
                    .arg(handed.size())
                    .arg(offered)
                    .arg(resume));
    }
    if (badChecks > 0)
        f.integrity += QString(" (%1 of %2 checks failed)").arg(badChecks).arg(runs);
    if (lostAtSomeKill > 0)
        f.problems << QString("after a kill, the resume point had passed %1 messages the procedure never got")
                          .arg(lostAtSomeKill);
    f.notes << QString("%1 kills %2-%3 ms after the start (FAULTS_SEED=%4); inbox every 1 s, List answered after "
                       "0-500 ms")
                   .arg(runs)
                   .arg(o.killMinMs)
                   .arg(o.killMaxMs)
                   .arg(o.seed);
    // Taken before the settling gateway starts, to tell what the killed passes handed over apart
    // from what the final run does.
    const int handedBeforeSettling = int(bed.Db().ReceivedCounts().size());
    Say(f.fault, "kills done; the gateway now runs until every message is handed over");
    bed.StartGateway("settling after the kills");
    // Waits until as many IDs as were offered have been handed at least once, or until settleS
    // runs out; TallyInbox judges the outcome, not this wait's result.
    WaitFor([&] { return bed.Db().ReceivedCounts().size() >= o.inboxMessages; }, o.settleS * 1000, 500);
    f.notes << QString("%1 messages handed over during the kills").arg(handedBeforeSettling);
    const bool wasRunning = bed.GatewayRunning();
    // Stopped here instead of by Finish, because this fault counts with TallyInbox against the
    // offered IDs and not with Tally against queued rows.
    const int exitCode = bed.StopGateway();
    if (wasRunning && exitCode != 0)
        f.problems << QString("the gateway did not end cleanly on SIGTERM (exit %1)").arg(exitCode);
    const QString check = bed.Db().IntegrityCheck();
    // A failure from the kills is kept; otherwise the final check decides.
    if (f.integrity == "ok")
        f.integrity = check;
    // Every ID the final scenario offered: kFirstInboxId and the inboxMessages - 1 IDs after it.
    QList<qint64> offered;
    for (int i = 0; i < o.inboxMessages; ++i)
        offered << kFirstInboxId + i;
    TallyInbox(f, offered, bed.Db().ReceivedCounts(), resumePoint(bed.Db()));
    const int errors = bed.GatewayLines("error");
    if (errors > 0)
        f.notes << QString("%1 error lines in gateway.log").arg(errors);
    f.notes << QString("%1 List calls").arg(bed.Sim().Requests("List").size());
    f.seconds = clock.elapsed() / 1000.0;
    bed.SaveProviderLog();
    return f;
}

Figures RunDatabaseFault(const QString& kind, const QString& folder, const FaultOptions& o)
{
    QElapsedTimer clock;
    clock.start();
    Figures f;
    // Any kind other than "lock" takes the file size path below.
    f.fault = kind == "lock" ? QString("db write lock") : QString("db writes fail");
    const RetrySettings retry = o.ShortenedRetry();
    TestBed bed(folder, NormalScenario(), o.readSec, retry);
    // Before: a group of 178 and 10 singles, queued before the start so the first pass has work;
    // after: a group of 89 and 5 singles, queued once the fault is over.
    const Wave before {{178}, 10};
    const Wave after {{89}, 5};
    bed.Db().Queue(before, kLine, o.tryMax);
    bed.StartGateway(
        QString("%1 for %2 s from the first send, and again once the queue is empty").arg(f.fault).arg(o.holdS));
    // Without a first send the fault cannot start in the middle of a pass; Finish still stops the
    // gateway and counts what there is.
    if (!WaitForFirstSend(bed, 60000)) {
        f.problems << "no SendMessage within 60 s of the start";
        Finish(bed, f, clock);
        return f;
    }
    // Kept to aim prlimit at the same process and to tell afterwards whether the gateway process
    // was replaced.
    const qint64 pid = bed.GatewayPid();
    // The database refuses the gateway's writes for the hold time.
    auto refuseWrites = [&](const QString& when) {
        Say(f.fault, QString("%1; fault on for %2 s").arg(when).arg(o.holdS));
        if (kind == "lock") {
            // The WriteLock lives only for the pause, so the database is released when this branch
            // ends.
            WriteLock lock(bed.DbFile());
            Pause(o.holdS * 1000);
        } else {
            rlim_t previous = RLIM_INFINITY;
            // Soft limit 0 for the hold; it is restored only while the process still runs, since
            // prlimit on a PID that has ended fails and setFileSizeLimit throws.
            setFileSizeLimit(pid, 0, &previous);
            Pause(o.holdS * 1000);
            if (bed.GatewayRunning())
                setFileSizeLimit(pid, previous, nullptr);
        }
        Say(f.fault, "fault off");
    };
    // Once in the middle of a dispatch pass: its outcome writes fail.
    refuseWrites("first send seen");
    // Once more between passes: the next ticks' first writes fail (the statement that opens the
    // dispatch pass, the delivery poll, the credit record).
    if (!WaitFor(
            [&] { return bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0") == 0; }, 60000, 250))
        f.notes << "the queue was not empty 60 s after the first fault";
    // The second hold starts once nothing is due, so it falls between dispatch passes; if the
    // queue has not emptied within 60 s it starts anyway, with a note.
    refuseWrites("queue empty");
    f.notes << QString("%1 s, twice; queued %2 before and %3 after it")
                   .arg(o.holdS)
                   .arg(before.Describe(), after.Describe());
    // A different PID means the process was replaced, which counts as not living through the fault
    // even if a gateway runs now.
    if (!bed.GatewayRunning() || bed.GatewayPid() != pid) {
        f.problems << "the gateway did not live through the fault";
    } else {
        // Only the same surviving process gets the after wave, since the check is that it resumes
        // by itself.
        QueueAfterFault(bed, f, after, o, retry.LongestWait());
    }
    Finish(bed, f, clock);
    return f;
}
