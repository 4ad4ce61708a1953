/*
 * Reads the fault-test settings from FAULTS_* environment variables over the defaults FaultOptions
 * already holds. It prints them back as one line and derives the shortened retry settings and the
 * long outage from the scale. An unset or non-numeric variable keeps the default. Some values are
 * then raised to a floor, so the division by scale and the kill delay range stay usable.
 */
#include "FaultOptions.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {
// toInt fails on the empty text of an unset variable as it does on text such as "12x", so both
// give the fallback.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}
}

FaultOptions FaultOptions::FromEnvironment()
{
    FaultOptions o;
    // A seed of 0, given or defaulted, is replaced by a random one from 1 to 999999999. A run is
    // therefore always seeded, and Describe prints the seed so the run can be repeated.
    o.seed = quint32(envInt("FAULTS_SEED", 0));
    if (o.seed == 0)
        o.seed = QRandomGenerator::global()->bounded(1u, 1000000000u);
    o.killRuns = envInt("FAULTS_KILL_RUNS", o.killRuns);
    o.killWaves = std::max(1, envInt("FAULTS_KILL_WAVES", o.killWaves));
    o.killMinMs = envInt("FAULTS_KILL_MIN_MS", o.killMinMs);
    // The maximum is read after the minimum and raised to it: MIN 500 with MAX 200 gives 500 for
    // both.
    o.killMaxMs = std::max(o.killMinMs, envInt("FAULTS_KILL_MAX_MS", o.killMaxMs));
    o.killSendDelayMs = envInt("FAULTS_KILL_SEND_DELAY_MS", o.killSendDelayMs);
    o.holdS = envInt("FAULTS_HOLD_S", o.holdS);
    o.outageS = envInt("FAULTS_OUTAGE_S", o.outageS);
    o.longOutageS = envInt("FAULTS_LONG_OUTAGE_S", o.longOutageS);
    o.scale = std::max(1, envInt("FAULTS_SCALE", o.scale));
    o.flakyS = envInt("FAULTS_FLAKY_S", o.flakyS);
    if (qEnvironmentVariableIsSet("FAULTS_FLAKY_KIND"))
        o.flakyKind = qEnvironmentVariable("FAULTS_FLAKY_KIND");
    o.shortCalls = envInt("FAULTS_SHORT_CALLS", o.shortCalls);
    o.settleS = envInt("FAULTS_SETTLE_S", o.settleS);
    o.stallS = envInt("FAULTS_STALL_S", o.stallS);
    o.tryMax = envInt("FAULTS_TRY_MAX", o.tryMax);
    o.readSec = envInt("FAULTS_READ_SEC", o.readSec);
    o.inboxRuns = envInt("FAULTS_INBOX_RUNS", o.inboxRuns);
    o.inboxMessages = std::max(1, envInt("FAULTS_INBOX_MESSAGES", o.inboxMessages));
    // The lease is never shorter than 3 seconds, whatever the variable says.
    o.leaseS = std::max(3, envInt("FAULTS_LEASE_S", o.leaseS));
    o.standbyKills = std::max(0, envInt("FAULTS_STANDBY_KILLS", o.standbyKills));
    o.standbyMessages = std::max(1, envInt("FAULTS_STANDBY_MESSAGES", o.standbyMessages));
    return o;
}

QString FaultOptions::Describe() const
{
    // Values are widened to qint64, so the unsigned seed prints in its full range.
    // FAULTS_FLAKY_KIND is text and goes last, giving a line such as "FAULTS_SEED=42 …
    // FAULTS_FLAKY_KIND=x".
    const QList<std::pair<const char*, qint64>> knobs {{"FAULTS_SEED", seed}, {"FAULTS_KILL_RUNS", killRuns},
        {"FAULTS_KILL_WAVES", killWaves}, {"FAULTS_KILL_MIN_MS", killMinMs}, {"FAULTS_KILL_MAX_MS", killMaxMs},
        {"FAULTS_KILL_SEND_DELAY_MS", killSendDelayMs}, {"FAULTS_HOLD_S", holdS}, {"FAULTS_OUTAGE_S", outageS},
        {"FAULTS_LONG_OUTAGE_S", longOutageS}, {"FAULTS_SCALE", scale}, {"FAULTS_FLAKY_S", flakyS},
        {"FAULTS_SHORT_CALLS", shortCalls}, {"FAULTS_SETTLE_S", settleS}, {"FAULTS_STALL_S", stallS},
        {"FAULTS_TRY_MAX", tryMax}, {"FAULTS_READ_SEC", readSec}, {"FAULTS_INBOX_RUNS", inboxRuns},
        {"FAULTS_INBOX_MESSAGES", inboxMessages}, {"FAULTS_LEASE_S", leaseS}, {"FAULTS_STANDBY_KILLS", standbyKills},
        {"FAULTS_STANDBY_MESSAGES", standbyMessages}};
    QStringList out;
    for (const auto& [name, value] : knobs)
        out << QString("%1=%2").arg(name).arg(value);
    out << QString("FAULTS_FLAKY_KIND=%1").arg(flakyKind);
    return out.join(' ');
}

RetrySettings FaultOptions::ShortenedRetry() const
{
    // The retry delays are derived from the default RetrySettings and the scale, which is at least
    // 1.
    return RetrySettings().Shortened(scale);
}

int FaultOptions::ScaledLongOutageS() const
{
    // Integer division with a floor of 1: 90 seconds at scale 4 gives 22, and 3 at scale 4 gives 1
    // rather than 0.
    return std::max(1, longOutageS / scale);
}
