#pragma once
// The faults the suite puts the gateway through. Each runs in a scratch folder of its own with
// its own database, simulator and gateway, and returns its figures; a failure of the suite
// itself (a program that does not start) throws std::runtime_error.
#include "Figures.h"

#include <QString>
#include <QStringList>

// The knobs, from the environment (FAULTS_*), with their defaults.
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
    int shortCalls = 2;  // FAULTS_SHORT_CALLS: sends answered with a short array in the short outage
    int settleS = 180;  // FAULTS_SETTLE_S: longest wait for every message to settle after the fault
    int stallS = 90;  // FAULTS_STALL_S: ... or until no row changed for this long
    int tryMax = 5;  // FAULTS_TRY_MAX: TryMax of every queued message
    int readSec = 20;  // FAULTS_READ_SEC: the gateway's inbox interval (ReadSec; the sample's 20)
    int inboxRuns = 50;  // FAULTS_INBOX_RUNS: SIGKILLs during inbox passes (inbox every second)
    int inboxMessages = 300;  // FAULTS_INBOX_MESSAGES: received messages, offered a share per run

    static FaultOptions FromEnvironment();
    QString Describe() const;
};

Figures RunKillFault(const QString& folder, const FaultOptions& o);
// SIGKILLs while the gateway fetches received messages and hands them to Sms_AnalyzSMS: none may
// be lost (each reaches the procedure, or the line's resume point is still before it).
Figures RunInboxKillFault(const QString& folder, const FaultOptions& o);
// kind "lock" (another connection holds BEGIN EXCLUSIVE) or "disk" (every file write of the
// gateway fails: its file size limit is lowered to 0).
Figures RunDatabaseFault(const QString& kind, const QString& folder, const FaultOptions& o);
// kind one of OutageKinds().
Figures RunOutage(const QString& kind, const QString& folder, const FaultOptions& o);
QStringList OutageKinds();
