#pragma once
// The faults the suite puts the gateway through. Each runs in a scratch folder of its own with
// its own database, simulator and gateway, and returns its figures; a failure of the suite
// itself (a program that does not start) throws std::runtime_error. The knobs: FaultOptions.h.
#include "FaultOptions.h"
#include "Figures.h"

#include <QString>
#include <QStringList>

Figures RunKillFault(const QString& folder, const FaultOptions& o);
// SIGKILLs while the gateway fetches received messages and hands them to Sms_AnalyzSMS: none may
// be lost (each reaches the procedure, or the line's resume point is still before it).
Figures RunInboxKillFault(const QString& folder, const FaultOptions& o);
// kind "lock" (another connection holds BEGIN EXCLUSIVE) or "disk" (every file write of the
// gateway fails: its file size limit is lowered to 0).
Figures RunDatabaseFault(const QString& kind, const QString& folder, const FaultOptions& o);

// The provider outages (Outages.cpp). kind one of OutageKinds(). RunOutage: FAULTS_OUTAGE_S at
// the gateway's default waits; RunLongOutage: FAULTS_LONG_OUTAGE_S, time-scaled by FAULTS_SCALE.
Figures RunOutage(const QString& kind, const QString& folder, const FaultOptions& o);
Figures RunLongOutage(const QString& kind, const QString& folder, const FaultOptions& o);
// The provider fails every other call of every operation (FAULTS_FLAKY_KIND) for FAULTS_FLAKY_S
// at the time-scaled waits, while messages keep coming.
Figures RunFlakyProvider(const QString& folder, const FaultOptions& o);
QStringList OutageKinds();
// Two gateways (two program folders) on one database: the holder of the database's lease frozen
// between two batches and between a mark and its request, then killed again and again with a
// standby running; every message must reach the provider once (Standby.cpp).
Figures RunStandbyFault(const QString& folder, const FaultOptions& o);
