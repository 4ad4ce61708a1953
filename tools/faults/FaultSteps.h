#pragma once
// The steps the faults share: the provider as it should be, waiting for the gateway to settle
// every message, queueing after a fault and the final count.
#include "Faults.h"
#include "TestBed.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

// Progress on standard error, headed by the fault's name.
void Say(const QString& fault, const QString& text);
// An operation rule answering after a random 0 to maxMs.
QJsonObject Delayed(int maxMs = 300);
// The provider as it should be: every number accepted, sends answered after a random 0 to
// sendDelayMs, checking-ID look-ups after 0 to 300 ms, delivered at once.
QJsonObject NormalScenario(int sendDelayMs = 300);
// The final codes, such as "3x120 6x8".
QString CodeCounts(SchoolDb& db);
// Waits until the first SendMessage reached the provider: a dispatch pass is running.
bool WaitForFirstSend(TestBed& bed, int timeoutMs);
// Lets the running gateway work until no message is open any more, or until the limit: at most
// FAULTS_SETTLE_S, or FAULTS_STALL_S without any row changing, each plus `retryWaitS`, the
// longest the gateway may rightly leave a message waiting (RetrySettings::LongestWaitAfter).
void Settle(TestBed& bed, Figures& f, const FaultOptions& o, int retryWaitS);
// Queues more messages once the fault is over and lets the same gateway process settle
// everything (Settle): the messages queued after the fault must go out without a restart.
void QueueAfterFault(TestBed& bed, Figures& f, const Wave& after, const FaultOptions& o, int retryWaitS);
// Stops the gateway cleanly, checks the file and counts the messages' fates.
void Finish(TestBed& bed, Figures& f, const QElapsedTimer& clock, GivingUp givingUp = GivingUp::AfterLastTry);
