#include "Faults.h"

#include "TestBed.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>

namespace {
// Every operation the gateway calls, and the description requests.
const QStringList kOperations {
    "SendMessage", "GetMessageID", "GetMessagesStatus", "GetMessageStatus", "GetRemainingCredit", "List", "WSDL"};

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

void say(const QString& fault, const QString& text)
{
    std::fprintf(stderr, "[%s] %s\n", qPrintable(fault), qPrintable(text));
    std::fflush(stderr);
}

QJsonObject delayed(int maxMs = 300)
{
    return QJsonObject {{"delay_ms", QJsonArray {0, maxMs}}};
}

// The provider as it should be: every number accepted, sends answered after a random 0 to
// sendDelayMs, checking-ID look-ups after 0 to 300 ms, delivered at once.
QJsonObject normalScenario(int sendDelayMs = 300)
{
    return QJsonObject {
        {"credit", QJsonObject {{"default", "2500000"}}},
        {"send", QJsonObject {{"first_message_id", 5001}, {"default", "accept"}}},
        {"delivery", QJsonObject {{"default", QJsonArray {QJsonObject {{"after_s", 0}, {"state", "SentToMobile"}}}}}},
        {"operations", QJsonObject {{"SendMessage", delayed(sendDelayMs)}, {"GetMessageID", delayed()}}},
    };
}

// The provider during an outage of one kind: every operation fails that way ("short": the sends
// answer short arrays for a few calls, the delivery poll for the whole outage).
QJsonObject outageScenario(const QString& kind, const FaultOptions& o)
{
    QJsonObject s = normalScenario();
    QJsonObject ops;
    if (kind == "short") {
        QJsonObject send = delayed();
        send["fail"] = "short";
        send["results"] = 1;
        send["times"] = o.shortCalls;
        ops["SendMessage"] = send;
        ops["GetMessageID"] = delayed();
        ops["GetMessagesStatus"] = QJsonObject {{"fail", "short"}, {"results", 1}};
    } else if (kind == "wsdl") {
        ops = s.value("operations").toObject();
        ops["WSDL"] = QJsonObject {{"fail", "http500"}};
    } else {
        for (const QString& op : kOperations) {
            QJsonObject rule = delayed();
            // A description request has no call to carry out: its answer is simply dropped.
            rule["fail"] = op == "WSDL" && kind == "drop_answer" ? QString("drop") : kind;
            rule["fault_string"] = "Server was unable to process request.";
            ops[op] = rule;
        }
    }
    s["operations"] = ops;
    return s;
}

qint64 openRows(SchoolDb& db)
{
    return db.Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack IS NULL OR Send_FeedBack IN (0, 2, 5, 7, 10)");
}

QString codeCounts(SchoolDb& db)
{
    QStringList parts;
    for (const MessageRow& r : db.Messages())
        parts << (r.code.isNull() ? QString("NULL") : r.code.toString());
    QMap<QString, int> n;
    for (const QString& c : parts)
        n[c] += 1;
    QStringList out;
    for (auto it = n.cbegin(); it != n.cend(); ++it)
        out << QString("%1x%2").arg(it.key()).arg(it.value());
    return out.join(' ');
}

// Waits until the first SendMessage reached the provider: a dispatch pass is running.
bool waitForFirstSend(TestBed& bed, int timeoutMs)
{
    return WaitFor([&] { return !bed.Sim().Requests("SendMessage").isEmpty(); }, timeoutMs, 100);
}

// The rows' states, to tell whether the gateway still gets anywhere.
QString rowStates(SchoolDb& db)
{
    QString digest;
    for (const MessageRow& r : db.Messages())
        digest += QString("%1/%2/%3;").arg(r.code.toString()).arg(r.tryNo).arg(r.refCode.toString());
    return digest;
}

// Lets the running gateway work until no message is open any more, the rows stopped changing for
// the stall time, or the settle time is over.
void settle(TestBed& bed, Figures& f, const FaultOptions& o)
{
    QElapsedTimer t;
    t.start();
    QElapsedTimer still;
    still.start();
    QString last = rowStates(bed.Db());
    bool stalled = false;
    const bool settled = WaitFor(
        [&] {
            const QString now = rowStates(bed.Db());
            if (now != last) {
                last = now;
                still.restart();
            }
            stalled = still.elapsed() >= o.stallS * 1000;
            return openRows(bed.Db()) == 0 || stalled || !bed.GatewayRunning();
        },
        o.settleS * 1000, 1000);
    const QString codes = codeCounts(bed.Db());
    if (!bed.GatewayRunning())
        f.problems << "the gateway ended by itself while messages were open";
    else if (openRows(bed.Db()) == 0)
        f.notes << QString("settled %1 s after the fault").arg(t.elapsed() / 1000);
    else if (stalled)
        f.notes << QString("stuck: no row changed for %1 s (codes %2)").arg(o.stallS).arg(codes);
    else if (!settled)
        f.notes << QString("not settled within %1 s (codes %2)").arg(o.settleS).arg(codes);
}

// The kills that came after the provider accepted a send and before its answer can have reached
// the gateway (the delay it was answered with, and 50 ms more).
int killsInFlight(const QList<QDateTime>& kills, const QList<QJsonObject>& sends)
{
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

// Queues more messages once the fault is over and lets the same gateway process settle
// everything: the messages queued after the fault must go out without a restart.
void queueAfterFault(TestBed& bed, Figures& f, const Wave& after, const FaultOptions& o)
{
    const qint64 last = bed.Db().Scalar("SELECT COALESCE(MAX(Sms_Id), 0) FROM Sms_Sms");
    bed.Db().Queue(after, kLine, o.tryMax);
    settle(bed, f, o);
    const qint64 due = bed.Db().Scalar(QString("SELECT COUNT(*) FROM Sms_Sms WHERE Sms_Id > %1 AND "
                                               "(Send_FeedBack IS NULL OR Send_FeedBack = 0)")
                                           .arg(last));
    if (due > 0)
        f.problems << QString("%1 of the %2 messages queued after the fault were never sent: the cycle did not "
                              "resume by itself")
                          .arg(due)
                          .arg(after.Size());
}

// Stops the gateway cleanly, checks the file and counts the messages' fates.
void finish(TestBed& bed, Figures& f, const QElapsedTimer& clock)
{
    const bool wasRunning = bed.GatewayRunning();
    const int exitCode = bed.StopGateway();
    if (wasRunning && exitCode != 0)
        f.problems << QString("the gateway did not end cleanly on SIGTERM (exit %1)").arg(exitCode);
    const QString check = bed.Db().IntegrityCheck();
    if (f.integrity == "-" || f.integrity == "ok")
        f.integrity = check;
    Tally(f, bed.Db().Messages(), bed.Sim().Requests("SendMessage"));
    const int errors = bed.GatewayLines("error");
    if (errors > 0)
        f.notes << QString("%1 error lines in gateway.log").arg(errors);
    f.notes << QString("%1 SendMessage calls").arg(bed.Sim().Requests("SendMessage").size());
    f.seconds = clock.elapsed() / 1000.0;
    bed.SaveProviderLog();
}

void setFileSizeLimit(qint64 pid, rlim_t soft, rlim_t* previous)
{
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

FaultOptions FaultOptions::FromEnvironment()
{
    FaultOptions o;
    o.seed = quint32(envInt("FAULTS_SEED", 0));
    if (o.seed == 0)
        o.seed = QRandomGenerator::global()->bounded(1u, 1000000000u);
    o.killRuns = envInt("FAULTS_KILL_RUNS", o.killRuns);
    o.killWaves = std::max(1, envInt("FAULTS_KILL_WAVES", o.killWaves));
    o.killMinMs = envInt("FAULTS_KILL_MIN_MS", o.killMinMs);
    o.killMaxMs = std::max(o.killMinMs, envInt("FAULTS_KILL_MAX_MS", o.killMaxMs));
    o.killSendDelayMs = envInt("FAULTS_KILL_SEND_DELAY_MS", o.killSendDelayMs);
    o.holdS = envInt("FAULTS_HOLD_S", o.holdS);
    o.outageS = envInt("FAULTS_OUTAGE_S", o.outageS);
    o.shortCalls = envInt("FAULTS_SHORT_CALLS", o.shortCalls);
    o.settleS = envInt("FAULTS_SETTLE_S", o.settleS);
    o.stallS = envInt("FAULTS_STALL_S", o.stallS);
    o.tryMax = envInt("FAULTS_TRY_MAX", o.tryMax);
    o.readSec = envInt("FAULTS_READ_SEC", o.readSec);
    o.inboxRuns = envInt("FAULTS_INBOX_RUNS", o.inboxRuns);
    o.inboxMessages = std::max(1, envInt("FAULTS_INBOX_MESSAGES", o.inboxMessages));
    return o;
}

QString FaultOptions::Describe() const
{
    const QList<std::pair<const char*, qint64>> knobs {{"FAULTS_SEED", seed}, {"FAULTS_KILL_RUNS", killRuns},
        {"FAULTS_KILL_WAVES", killWaves}, {"FAULTS_KILL_MIN_MS", killMinMs}, {"FAULTS_KILL_MAX_MS", killMaxMs},
        {"FAULTS_KILL_SEND_DELAY_MS", killSendDelayMs}, {"FAULTS_HOLD_S", holdS}, {"FAULTS_OUTAGE_S", outageS},
        {"FAULTS_SHORT_CALLS", shortCalls}, {"FAULTS_SETTLE_S", settleS}, {"FAULTS_STALL_S", stallS},
        {"FAULTS_TRY_MAX", tryMax}, {"FAULTS_READ_SEC", readSec}, {"FAULTS_INBOX_RUNS", inboxRuns},
        {"FAULTS_INBOX_MESSAGES", inboxMessages}};
    QStringList out;
    for (const auto& [name, value] : knobs)
        out << QString("%1=%2").arg(name).arg(value);
    return out.join(' ');
}

QStringList OutageKinds()
{
    return {"http500", "fault", "drop", "drop_answer", "malformed", "wsdl", "short"};
}

Figures RunKillFault(const QString& folder, const FaultOptions& o)
{
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = "kill -9";
    f.integrity = "ok";
    TestBed bed(folder, normalScenario(o.killSendDelayMs), o.readSec);
    QRandomGenerator rng(o.seed);
    const Wave wave {{89}, 4};
    int queuedWaves = 0;
    int badChecks = 0;
    QList<QDateTime> kills;
    for (int run = 0; run < o.killRuns; ++run) {
        // The next wave as soon as the last one has left the queue (or its turn has come), so
        // that many kills find a dispatch pass at work.
        const bool queueEmpty = bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0") == 0;
        if (queuedWaves < o.killWaves && (queueEmpty || run >= queuedWaves * o.killRuns / o.killWaves)) {
            bed.Db().Queue(wave, kLine, o.tryMax);
            ++queuedWaves;
        }
        const int after = o.killMinMs + int(rng.bounded(o.killMaxMs - o.killMinMs + 1));
        bed.StartGateway(QString("run %1: SIGKILL after %2 ms").arg(run + 1).arg(after));
        Pause(after);
        if (!bed.GatewayRunning())
            f.problems << QString("run %1: the gateway ended by itself before its kill").arg(run + 1);
        kills.append(QDateTime::currentDateTime());
        bed.KillGateway();
        const QString check = bed.Db().IntegrityCheck();
        if (check != "ok") {
            if (badChecks++ == 0)
                f.integrity = QString("run %1: %2").arg(run + 1).arg(check);
        }
        if ((run + 1) % 10 == 0)
            say(f.fault, QString("run %1/%2, codes %3").arg(run + 1).arg(o.killRuns).arg(codeCounts(bed.Db())));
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
    say(f.fault, "kills done; the gateway now runs until every message settles");
    bed.StartGateway("settling after the kills");
    settle(bed, f, o);
    finish(bed, f, clock);
    f.notes << QString("%1 kills fell while an accepted send's answer was on its way")
                   .arg(killsInFlight(kills, bed.Sim().Requests("SendMessage")));
    return f;
}

namespace {
const qint64 kFirstInboxId = 7001;

// The provider's inbox of the line holding the first `count` received messages, each List
// answered after 0 to 500 ms.
QJsonObject inboxScenario(int count)
{
    QJsonArray messages;
    for (int i = 0; i < count; ++i)
        messages.append(
            QJsonObject {{"ID", kFirstInboxId + i}, {"From", QString("0912%1").arg(1000000 + i)}, {"To", kLine},
                {"Date", "1403/01/15 10:20:00"}, {"Body", QString("received %1").arg(i + 1)}, {"IsUnicode", false}});
    QJsonObject s = normalScenario();
    s["inbox"] = QJsonObject {{kLine, messages}};
    QJsonObject ops = s.value("operations").toObject();
    ops["List"] = delayed(500);
    s["operations"] = ops;
    return s;
}

qint64 resumePoint(SchoolDb& db)
{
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
    TestBed bed(folder, inboxScenario(0), 1);
    QRandomGenerator rng(o.seed);
    const int runs = std::max(1, o.inboxRuns);
    int badChecks = 0;
    int lostAtSomeKill = 0;
    for (int run = 0; run < runs; ++run) {
        // A share of the messages more at each run: the passes always find new ones.
        const int offered = o.inboxMessages * (run + 1) / runs;
        bed.Sim().SetScenario(inboxScenario(offered));
        const int after = o.killMinMs + int(rng.bounded(o.killMaxMs - o.killMinMs + 1));
        bed.StartGateway(
            QString("inbox run %1: %2 messages offered, SIGKILL after %3 ms").arg(run + 1).arg(offered).arg(after));
        Pause(after);
        if (!bed.GatewayRunning())
            f.problems << QString("run %1: the gateway ended by itself before its kill").arg(run + 1);
        bed.KillGateway();
        const QString check = bed.Db().IntegrityCheck();
        if (check != "ok" && badChecks++ == 0)
            f.integrity = QString("run %1: %2").arg(run + 1).arg(check);
        // Lost at this point: the resume point passed a message the procedure never got.
        const QHash<qint64, int> handed = bed.Db().ReceivedCounts();
        const qint64 resume = resumePoint(bed.Db());
        int lostNow = 0;
        for (qint64 id = kFirstInboxId; id <= resume && id < kFirstInboxId + offered; ++id)
            if (!handed.contains(id))
                ++lostNow;
        lostAtSomeKill = std::max(lostAtSomeKill, lostNow);
        if ((run + 1) % 10 == 0)
            say(f.fault,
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
    const int handedBeforeSettling = int(bed.Db().ReceivedCounts().size());
    say(f.fault, "kills done; the gateway now runs until every message is handed over");
    bed.StartGateway("settling after the kills");
    WaitFor([&] { return bed.Db().ReceivedCounts().size() >= o.inboxMessages; }, o.settleS * 1000, 500);
    f.notes << QString("%1 messages handed over during the kills").arg(handedBeforeSettling);
    const bool wasRunning = bed.GatewayRunning();
    const int exitCode = bed.StopGateway();
    if (wasRunning && exitCode != 0)
        f.problems << QString("the gateway did not end cleanly on SIGTERM (exit %1)").arg(exitCode);
    const QString check = bed.Db().IntegrityCheck();
    if (f.integrity == "ok")
        f.integrity = check;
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
    f.fault = kind == "lock" ? QString("db write lock") : QString("db writes fail");
    TestBed bed(folder, normalScenario(), o.readSec);
    const Wave before {{178}, 10};
    const Wave after {{89}, 5};
    bed.Db().Queue(before, kLine, o.tryMax);
    bed.StartGateway(
        QString("%1 for %2 s from the first send, and again once the queue is empty").arg(f.fault).arg(o.holdS));
    if (!waitForFirstSend(bed, 60000)) {
        f.problems << "no SendMessage within 60 s of the start";
        finish(bed, f, clock);
        return f;
    }
    const qint64 pid = bed.GatewayPid();
    // The database refuses the gateway's writes for the hold time.
    auto refuseWrites = [&](const QString& when) {
        say(f.fault, QString("%1; fault on for %2 s").arg(when).arg(o.holdS));
        if (kind == "lock") {
            WriteLock lock(bed.DbFile());
            Pause(o.holdS * 1000);
        } else {
            rlim_t previous = RLIM_INFINITY;
            setFileSizeLimit(pid, 0, &previous);
            Pause(o.holdS * 1000);
            if (bed.GatewayRunning())
                setFileSizeLimit(pid, previous, nullptr);
        }
        say(f.fault, "fault off");
    };
    // Once in the middle of a dispatch pass: its outcome writes fail.
    refuseWrites("first send seen");
    // Once more between passes: the next ticks' first writes fail (the statement that opens the
    // dispatch pass, the delivery poll, the credit record).
    if (!WaitFor(
            [&] { return bed.Db().Scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0") == 0; }, 60000, 250))
        f.notes << "the queue was not empty 60 s after the first fault";
    refuseWrites("queue empty");
    f.notes << QString("%1 s, twice; queued %2 before and %3 after it")
                   .arg(o.holdS)
                   .arg(before.Describe(), after.Describe());
    if (!bed.GatewayRunning() || bed.GatewayPid() != pid) {
        f.problems << "the gateway did not live through the fault";
    } else {
        queueAfterFault(bed, f, after, o);
    }
    finish(bed, f, clock);
    return f;
}

Figures RunOutage(const QString& kind, const QString& folder, const FaultOptions& o)
{
    if (!OutageKinds().contains(kind))
        throw std::runtime_error(QString("unknown outage kind %1").arg(kind).toStdString());
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = "outage " + kind;
    TestBed bed(folder, normalScenario(), o.readSec);
    // The short answers are meant for batches, which go out after the messages without a group.
    const Wave before {{100}, kind == "short" ? 0 : 5};
    const Wave after {{20}, 3};
    bed.Db().Queue(before, kLine, o.tryMax);
    if (kind == "wsdl" || kind == "short") {
        // The descriptions are down, or the sends answer short, from the gateway's start on.
        bed.Sim().SetScenario(outageScenario(kind, o));
        bed.StartGateway(QString("outage %1 for %2 s from the start").arg(kind).arg(o.outageS));
    } else {
        bed.StartGateway(QString("outage %1 for %2 s from the first send").arg(kind).arg(o.outageS));
        if (!waitForFirstSend(bed, 60000)) {
            f.problems << "no SendMessage within 60 s of the start";
            finish(bed, f, clock);
            return f;
        }
        bed.Sim().SetScenario(outageScenario(kind, o));
    }
    say(f.fault, QString("provider down for %1 s").arg(o.outageS));
    Pause(o.outageS * 1000);
    bed.Sim().SetScenario(normalScenario());
    say(f.fault, "provider back; more messages queued");
    f.notes
        << QString("%1 s; queued %2 before and %3 after it").arg(o.outageS).arg(before.Describe(), after.Describe());
    if (!bed.GatewayRunning()) {
        f.problems << "the gateway did not live through the outage";
    } else {
        queueAfterFault(bed, f, after, o);
    }
    finish(bed, f, clock);
    return f;
}
