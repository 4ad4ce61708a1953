#pragma once
// A receipt printed beside the work cycle: one run at a time, started by a receipt pass, driven
// by the event loop while the cycle goes on, its outcome taken by a later pass. tessaly-service
// prints so through tessaly-receipt (HelperReceiptOutput), so that a printing program that hangs
// holds up no message; the window prints in its own process and has no run.
#include "data/SmsRows.h"
#include <optional>

class ReceiptRun {
public:
    virtual ~ReceiptRun() = default;
    // Starts printing `row` with the template loaded last and returns at once. Throws when no
    // template is loaded, or a run is going on or its outcome has not been taken.
    virtual void Start(const ReceiptRow& row) = 0;
    // A run was started and has not ended yet.
    virtual bool Running() const = 0;
    // The outcome of the run that ended, taken once: true printed, false not printed (cancelled);
    // throws the run's failure. nullopt while a run goes on, and when none ended since it was last
    // taken.
    virtual std::optional<bool> TakeOutcome() = 0;
    // Ends a run in progress at once (what it started is killed and gone when this returns) and
    // drops any outcome not taken yet. Throws nothing.
    virtual void Stop() noexcept = 0;
};
