#pragma once
// The gateway's [Retry] settings as a fault writes them into its InitPrg.ini: how long the
// re-check waits before it believes that the provider never received a send, the growing delays
// before such a message goes out again, how long it keeps trying, and how long the re-check
// rests after an answer that settles nothing. A fault may shorten every wait by a factor, to
// play a long outage in a fraction of its time.
#include <QByteArray>
#include <QList>
#include <QString>

struct RetrySettings {
    int neverReceivedAfterSec = 180;
    QList<int> delaysSec {60, 120, 300, 600, 1800};  // the last repeats
    int limitHours = 24;
    int restSec = 180;

    // Every wait divided by `factor` (at least 1 s each); the limit in hours stays, as no fault
    // comes near it.
    RetrySettings Shortened(int factor) const;
    // The delay before a message goes out again after its n-th unanswered call (n from 1).
    int DelayAfterCall(int n) const;
    // The longest a message can wait before its next send once the provider is back, when its
    // calls went unanswered through an outage of `outageS`: its last call may have failed just
    // before the end, after as many calls as the outage had room for; then it waits for the
    // believe time, at most one rest of the re-check, and the delay after that call.
    int LongestWaitAfter(int outageS) const;
    // The same for calls that went unanswered for any length of time.
    int LongestWait() const;
    // The section as InitPrg.ini holds it (CRLF line ends).
    QByteArray IniSection() const;
    // "NeverReceivedAfterSec=9 DelaysSec=3,6,15,30,90 LimitHours=24 RestSec=9"
    QString Describe() const;
};
