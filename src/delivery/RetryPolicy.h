#pragma once
// How a message whose send call the provider never received goes out again: when the
// provider's "never received" is believed, the waits before each new try, how long it goes on,
// and how long the re-check rests after an answer that settles nothing.
#include <QList>

struct RetryPolicy {
    int neverReceivedAfterSec = 180;
    QList<int> delaysSec {60, 120, 300, 600, 1800};  // the last one repeats
    int limitHours = 24;
    int restSec = 180;

    // The wait after the `calls`-th call the provider never received (1 for the first).
    int DelayAfter(int calls) const;

    // The settings of section [Retry] of InitPrg.ini; a value that is no usable number keeps
    // its default (and is logged).
    static RetryPolicy FromSettings();
};
