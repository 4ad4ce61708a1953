#pragma once
// The fault suite's knobs, from the environment (FAULTS_*), with their defaults.
#include "RetrySettings.h"

#include <QString>

struct FaultOptions {
    quint32 seed = 0;  // FAULTS_SEED: random kill times (0: drawn, and printed)
    int killRuns = 100;  // FAULTS_KILL_RUNS
    int killWaves = 8;  // FAULTS_KILL_WAVES: waves of a batch of 89 (one group) + 4 singles
    int killMinMs = 1000;  // FAULTS_KILL_MIN_MS / FAULTS_KILL_MAX_MS: kill after a random time
    int killMaxMs = 5000;  //   since the start, uniform in this range (first tick about 2.2 s)
    int killSendDelayMs = 1000;  // FAULTS_KILL_SEND_DELAY_MS: sends answered after 0 to this
    int holdS = 25;  // FAULTS_HOLD_S: write lock or refused writes, longer than the 10 s busy
                     //   time-out and into the next pass
    int outageS = 25;  // FAULTS_OUTAGE_S: provider outage, longer than a pass
    int longOutageS = 1800;  // FAULTS_LONG_OUTAGE_S: the long outage, in real time
    int scale = 20;  // FAULTS_SCALE: the time-scaled faults divide the gateway's waits ([Retry])
                     //   and the long outage by this; 1 plays them in real time
    int flakyS = 600;  // FAULTS_FLAKY_S: how long the provider fails every other call
    QString flakyKind = "drop";  // FAULTS_FLAKY_KIND: how it fails them (an outage kind)
    int shortCalls = 0;  // FAULTS_SHORT_CALLS: sends answered with a short array in the short
                         //   outage; 0: every send of the outage
    int settleS = 180;  // FAULTS_SETTLE_S: longest wait for every message to settle after the
                        //   fault, beyond the longest wait the [Retry] settings allow
    int stallS = 90;  // FAULTS_STALL_S: ... or until no row changed for this long (plus the same)
    int tryMax = 3;  // FAULTS_TRY_MAX: TryMax of every queued message (the school's usual value)
    int readSec = 20;  // FAULTS_READ_SEC: the gateway's inbox interval (ReadSec; the sample's 20)
    int inboxRuns = 50;  // FAULTS_INBOX_RUNS: SIGKILLs during inbox passes (inbox every second)
    int inboxMessages = 300;  // FAULTS_INBOX_MESSAGES: received messages, offered a share per run
    int leaseS = 5;  // FAULTS_LEASE_S: the gateways' [Lease] LeaseSec in the standby fault
    int standbyKills = 20;  // FAULTS_STANDBY_KILLS: SIGKILLs of the lease's holder
    int standbyMessages = 2000;  // FAULTS_STANDBY_MESSAGES: messages queued in the standby fault

    static FaultOptions FromEnvironment();
    QString Describe() const;
    // The gateway's default [Retry] waits divided by `scale`.
    RetrySettings ShortenedRetry() const;
    // The long outage's length as played: longOutageS divided by `scale`.
    int ScaledLongOutageS() const;
};
