#pragma once
// Keeps a second copy of the program from running beside the first under the same user.
// A copy claims the application title; the first copy to claim it holds it until it gives it
// back or ends (also when it dies), and hears the requests of later copies to come forward.
// Programs with different titles never meet.
#include <QString>
#include <functional>

class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Claims the title for this copy; true when this copy is the first. The first copy holds
    // the title until Release() and calls `activateRequested` on the UI thread for every
    // request of another copy to come forward. A claim that fails for any reason (another
    // copy, an unusable system resource) counts as another copy running. Claiming again
    // gives the title held before back first.
    virtual bool Claim(const QString& applicationTitle, std::function<void()> activateRequested) = 0;
    // From a copy whose claim was refused: asks the first copy to come forward. True when the
    // request was delivered; false from the first copy itself and before any claim.
    virtual bool AskFirstToActivate() = 0;
    // Gives a held title back; nothing when none is held.
    virtual void Release() = 0;
};
