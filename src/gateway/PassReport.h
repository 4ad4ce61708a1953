#pragma once
// What a pass of the work cycle tells the cycle: how it ended (its return value) and, while it
// runs, the few events whose change must hold at once because a handler that runs nested within
// the pass reads it. The cycle (engine/CycleTable.h) decides what each of them changes; a pass
// moves no timer and no flag itself.

// The passes that report how they ended (the receipt printing reports nothing: it changes
// nothing of the cycle).
enum class Pass { Dispatch, Recheck, Delivery, Credit, Inbox };

enum class PassEnd {
    Done,  // ran through its list
    Paused,  // dispatch: the pause switch stood ticked; nothing was done
    Gated,  // dispatch: the provider is down, offline or disconnected; nothing was sent
    HeldBack,  // dispatch: the operator held the sending back at the confirmation
    Disconnected,  // dispatch: the operator disconnected, or the program's stop came, between two batches
    NoCredit,  // dispatch: the provider answered "No Credit"
    RetryLimit,  // dispatch: a message of the batch had used its last try
    RetryLimitAfterNoCredit,  // dispatch: both of the above in one batch
    Unrecorded,  // dispatch: the database did not take a batch's marks or outcomes
    LeaseLost,  // the database's lease is no longer this gateway's: no further call
    Failed,  // an unexpected failure ended the pass
};

enum class PassEvent {
    DispatchStarts,  // the dispatch goes ahead (the pause switch not ticked)
    SendConfirmed,  // the operator let the due messages go
    CreditExhausted,  // the first "No Credit" of a batch
    CreditAvailable,  // a message accepted, with no "No Credit" before it in its batch
    KnownProviderText,  // the provider answered one of its known texts: taken as down
    OtherProviderText,  // any other answer: the provider is up, and no longer offline
    InboxStarts,  // the inbox poll goes ahead
};

// The cycle as a pass sees it: every event is applied the moment it is told.
class CycleControl {
public:
    virtual ~CycleControl() = default;
    virtual void Reached(PassEvent event) = 0;
};
