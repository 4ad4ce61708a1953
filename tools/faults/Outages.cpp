// The provider outages: every call fails in one way for a while (at the gateway's default waits,
// or a long outage played time-scaled), or every other call fails for a long stretch; then the
// provider is back and more messages are queued. No message may be sent twice or lost: the
// provider accepts every number and no outage comes near the gateway's time limit for a message.
#include "FaultSteps.h"

#include <QElapsedTimer>

#include <algorithm>
#include <stdexcept>

namespace {
// Every operation the gateway calls, and the description requests.
const QStringList kOperations {
    "SendMessage", "GetMessageID", "GetMessagesStatus", "GetMessageStatus", "GetRemainingCredit", "List", "WSDL"};

// A failure rule: for every call, or (every > 0) for every Nth call only.
QJsonObject failing(const QString& kind, int every, const QJsonObject& rule = Delayed())
{
    QJsonObject r = rule;
    r["fail"] = kind;
    if (every > 0)
        r["every"] = every;
    return r;
}

// The provider during an outage of one kind: every operation fails that way ("short": the sends
// and the delivery poll answer one-element arrays, the sends for FAULTS_SHORT_CALLS calls or,
// when 0, for the whole outage; "wsdl": the descriptions alone fail).
QJsonObject outageScenario(const QString& kind, const FaultOptions& o, int every)
{
    QJsonObject s = NormalScenario();
    QJsonObject ops;
    if (kind == "short") {
        QJsonObject send = failing("short", every);
        send["results"] = 1;
        if (o.shortCalls > 0)
            send["times"] = o.shortCalls;
        ops["SendMessage"] = send;
        ops["GetMessageID"] = Delayed();
        QJsonObject poll = failing("short", every, QJsonObject());
        poll["results"] = 1;
        ops["GetMessagesStatus"] = poll;
    } else if (kind == "wsdl") {
        ops = s.value("operations").toObject();
        ops["WSDL"] = failing("http500", every, QJsonObject());
    } else {
        for (const QString& op : kOperations) {
            // A description request has no call to carry out: its answer is simply dropped.
            QJsonObject rule = failing(op == "WSDL" && kind == "drop_answer" ? QString("drop") : kind, every);
            rule["fault_string"] = "Server was unable to process request.";
            ops[op] = rule;
        }
    }
    s["operations"] = ops;
    return s;
}

// One outage as played: what fails, for how long, at which waits, and the messages around it.
struct OutagePlan {
    QString title;
    QString kind;
    int lengthS = 0;  // as played
    int every = 0;  // 0: every call fails; N: every Nth call of each operation
    RetrySettings retry;
    QString timing;  // how the played length relates to the real one
    Wave before;
    Wave during;  // queued every minute of the outage (none when empty)
    Wave after;
};

QString lengthText(int seconds)
{
    return seconds % 60 == 0 ? QString("%1 min").arg(seconds / 60) : QString("%1 s").arg(seconds);
}

// The waits shortened by the scale, as the table and the notes say it.
QString scaledTiming(int realS, int playedS, const FaultOptions& o, const RetrySettings& retry)
{
    if (o.scale <= 1)
        return QString("%1 in real time, [Retry] %2").arg(lengthText(realS), retry.Describe());
    return QString("%1 played in %2 s with the gateway's waits shortened %3-fold ([Retry] %4)")
        .arg(lengthText(realS))
        .arg(playedS)
        .arg(o.scale)
        .arg(retry.Describe());
}

Figures runPlan(const OutagePlan& p, const QString& folder, const FaultOptions& o)
{
    if (!OutageKinds().contains(p.kind))
        throw std::runtime_error(QString("unknown outage kind %1").arg(p.kind).toStdString());
    QElapsedTimer clock;
    clock.start();
    Figures f;
    f.fault = p.title;
    TestBed bed(folder, NormalScenario(), o.readSec, p.retry);
    bed.Db().Queue(p.before, kLine, o.tryMax);
    const QJsonObject down = outageScenario(p.kind, o, p.every);
    if (p.kind == "wsdl" || p.kind == "short") {
        // The descriptions are down, or the sends answer short, from the gateway's start on.
        bed.Sim().SetScenario(down);
        bed.StartGateway(QString("%1 for %2 s from the start").arg(p.title).arg(p.lengthS));
    } else {
        bed.StartGateway(QString("%1 for %2 s from the first send").arg(p.title).arg(p.lengthS));
        if (!WaitForFirstSend(bed, 60000)) {
            f.problems << "no SendMessage within 60 s of the start";
            Finish(bed, f, clock, GivingUp::Never);
            return f;
        }
        bed.Sim().SetScenario(down);
    }
    Say(f.fault, QString("provider down for %1 s").arg(p.lengthS));
    QElapsedTimer outage;
    outage.start();
    const qint64 endMs = qint64(p.lengthS) * 1000;
    qint64 nextWaveMs = 60000;
    int waves = 0;
    while (outage.elapsed() < endMs && bed.GatewayRunning()) {
        Pause(int(std::min<qint64>(1000, endMs - outage.elapsed())));
        if (p.during.Size() > 0 && outage.elapsed() >= nextWaveMs && outage.elapsed() < endMs) {
            bed.Db().Queue(p.during, kLine, o.tryMax);
            nextWaveMs += 60000;
            ++waves;
        }
    }
    bed.Sim().SetScenario(NormalScenario());
    Say(f.fault, "provider back; more messages queued");
    QString queued = QString("queued %1 before").arg(p.before.Describe());
    if (waves > 0)
        queued += QString(", %1 every minute of it (%2 waves)").arg(p.during.Describe()).arg(waves);
    f.notes << QString("%1 s; %2 and %3 after it; TryMax %4").arg(p.lengthS).arg(queued, p.after.Describe()).arg(o.tryMax);
    f.notes << p.timing;
    if (!bed.GatewayRunning()) {
        f.problems << "the gateway did not live through the outage";
    } else {
        QueueAfterFault(bed, f, p.after, o, p.retry.LongestWaitAfter(p.lengthS));
    }
    Finish(bed, f, clock, GivingUp::Never);
    return f;
}

// The messages around an outage. The short answers are meant for batches, which go out after
// the messages without a group: the short outage queues the group alone.
Wave beforeOutage(const QString& kind)
{
    return Wave {{100}, kind == "short" ? 0 : 5};
}

const Wave kAfterOutage {{20}, 3};
}

QStringList OutageKinds()
{
    return {"http500", "fault", "drop", "drop_answer", "malformed", "wsdl", "short"};
}

Figures RunOutage(const QString& kind, const QString& folder, const FaultOptions& o)
{
    OutagePlan p;
    p.title = QString("outage %1 %2").arg(kind, lengthText(o.outageS));
    p.kind = kind;
    p.lengthS = o.outageS;
    p.timing = QString("the gateway's default waits ([Retry] %1)").arg(p.retry.Describe());
    p.before = beforeOutage(kind);
    p.after = kAfterOutage;
    return runPlan(p, folder, o);
}

Figures RunLongOutage(const QString& kind, const QString& folder, const FaultOptions& o)
{
    OutagePlan p;
    p.kind = kind;
    p.lengthS = o.ScaledLongOutageS();
    p.retry = o.ShortenedRetry();
    p.title = QString("outage %1 %2").arg(kind, lengthText(o.longOutageS));
    if (o.scale > 1)
        p.title += QString(" (%1 s, waits /%2)").arg(p.lengthS).arg(o.scale);
    p.timing = scaledTiming(o.longOutageS, p.lengthS, o, p.retry);
    p.before = beforeOutage(kind);
    p.after = kAfterOutage;
    return runPlan(p, folder, o);
}

Figures RunFlakyProvider(const QString& folder, const FaultOptions& o)
{
    OutagePlan p;
    p.kind = o.flakyKind;
    p.every = 2;
    p.lengthS = o.flakyS;
    p.retry = o.ShortenedRetry();
    p.title = QString("every 2nd call %1 %2").arg(p.kind, lengthText(p.lengthS));
    if (o.scale > 1)
        p.title += QString(" (waits /%1)").arg(o.scale);
    p.timing = o.scale > 1
        ? QString("every other call of every operation fails for %1 of real time with the gateway's waits shortened "
                  "%2-fold ([Retry] %3)")
              .arg(lengthText(p.lengthS))
              .arg(o.scale)
              .arg(p.retry.Describe())
        : QString("every other call of every operation fails for %1, [Retry] %2")
              .arg(lengthText(p.lengthS), p.retry.Describe());
    p.before = Wave {{100}, 5};
    p.during = Wave {{20}, 3};
    p.after = kAfterOutage;
    return runPlan(p, folder, o);
}
