#include "Faults.h"

#include "TestBed.h"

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

QJsonObject delayed()
{
    return QJsonObject {{"delay_ms", QJsonArray {0, 300}}};
}

// The provider as it should be: every number accepted, answers after 0-300 ms, delivered at once.
QJsonObject normalScenario()
{
    return QJsonObject {
        {"credit", QJsonObject {{"default", "2500000"}}},
        {"send", QJsonObject {{"first_message_id", 5001}, {"default", "accept"}}},
        {"delivery", QJsonObject {{"default", QJsonArray {QJsonObject {{"after_s", 0}, {"state", "SentToMobile"}}}}}},
        {"operations", QJsonObject {{"SendMessage", delayed()}, {"GetMessageID", delayed()}}},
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

// Lets the running gateway work until no message is open any more, or the settle time is over.
void settle(TestBed& bed, Figures& f, const FaultOptions& o)
{
    QElapsedTimer t;
    t.start();
    const bool settled =
        WaitFor([&] { return openRows(bed.Db()) == 0 || !bed.GatewayRunning(); }, o.settleS * 1000, 1000);
    if (!bed.GatewayRunning())
        f.problems << "the gateway ended by itself while messages were open";
    else if (settled)
        f.notes << QString("settled %1 s after the fault").arg(t.elapsed() / 1000);
    else
        f.notes << QString("not settled within %1 s (codes %2)").arg(o.settleS).arg(codeCounts(bed.Db()));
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
    o.holdS = envInt("FAULTS_HOLD_S", o.holdS);
    o.outageS = envInt("FAULTS_OUTAGE_S", o.outageS);
    o.shortCalls = envInt("FAULTS_SHORT_CALLS", o.shortCalls);
    o.settleS = envInt("FAULTS_SETTLE_S", o.settleS);
    o.tryMax = envInt("FAULTS_TRY_MAX", o.tryMax);
    return o;
}

QString FaultOptions::Describe() const
{
    return QString(
        "FAULTS_SEED=%1 FAULTS_KILL_RUNS=%2 FAULTS_KILL_WAVES=%3 FAULTS_KILL_MIN_MS=%4 FAULTS_KILL_MAX_MS=%5 "
        "FAULTS_HOLD_S=%6 FAULTS_OUTAGE_S=%7 FAULTS_SHORT_CALLS=%8 FAULTS_SETTLE_S=%9 FAULTS_TRY_MAX=%10")
        .arg(seed)
        .arg(killRuns)
        .arg(killWaves)
        .arg(killMinMs)
        .arg(killMaxMs)
        .arg(holdS)
        .arg(outageS)
        .arg(shortCalls)
        .arg(settleS)
        .arg(tryMax);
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
    TestBed bed(folder, normalScenario());
    QRandomGenerator rng(o.seed);
    const Wave wave {{178}, 10};
    int queuedWaves = 0;
    int badChecks = 0;
    for (int run = 0; run < o.killRuns; ++run) {
        if (queuedWaves < o.killWaves && run >= queuedWaves * o.killRuns / o.killWaves) {
            bed.Db().Queue(wave, kLine, o.tryMax);
            ++queuedWaves;
        }
        const int after = o.killMinMs + int(rng.bounded(o.killMaxMs - o.killMinMs + 1));
        bed.StartGateway(QString("run %1: SIGKILL after %2 ms").arg(run + 1).arg(after));
        Pause(after);
        if (!bed.GatewayRunning())
            f.problems << QString("run %1: the gateway ended by itself before its kill").arg(run + 1);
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
    f.notes << QString("%1 kills %2-%3 ms after the start (FAULTS_SEED=%4); %5 waves of %6")
                   .arg(o.killRuns)
                   .arg(o.killMinMs)
                   .arg(o.killMaxMs)
                   .arg(o.seed)
                   .arg(queuedWaves)
                   .arg(wave.Describe());
    say(f.fault, "kills done; the gateway now runs until every message settles");
    bed.StartGateway("settling after the kills");
    settle(bed, f, o);
    finish(bed, f, clock);
    return f;
}

Figures RunDatabaseFault(const QString& kind, const QString& folder, const FaultOptions& o)
{
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = kind == "lock" ? QString("db write lock") : QString("db writes fail");
    TestBed bed(folder, normalScenario());
    const Wave before {{178}, 10};
    const Wave after {{89}, 5};
    bed.Db().Queue(before, kLine, o.tryMax);
    bed.StartGateway(QString("%1 for %2 s during the first pass").arg(f.fault).arg(o.holdS));
    if (!waitForFirstSend(bed, 60000)) {
        f.problems << "no SendMessage within 60 s of the start";
        finish(bed, f, clock);
        return f;
    }
    const qint64 pid = bed.GatewayPid();
    say(f.fault, QString("first send seen; fault on for %1 s").arg(o.holdS));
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
    say(f.fault, "fault off; more messages queued");
    f.notes << QString("%1 s; queued %2 before and %3 after it").arg(o.holdS).arg(before.Describe(), after.Describe());
    if (!bed.GatewayRunning() || bed.GatewayPid() != pid) {
        f.problems << "the gateway did not live through the fault";
    } else {
        bed.Db().Queue(after, kLine, o.tryMax);
        settle(bed, f, o);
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
    TestBed bed(folder, normalScenario());
    const Wave before {{100}, 5};
    const Wave after {{20}, 3};
    bed.Db().Queue(before, kLine, o.tryMax);
    if (kind == "wsdl") {
        // The descriptions are down when the gateway starts.
        bed.Sim().SetScenario(outageScenario(kind, o));
        bed.StartGateway(QString("descriptions down for %1 s from the start").arg(o.outageS));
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
        bed.Db().Queue(after, kLine, o.tryMax);
        settle(bed, f, o);
    }
    finish(bed, f, clock);
    return f;
}
