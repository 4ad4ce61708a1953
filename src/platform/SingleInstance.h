#pragma once
// Keeps a second copy of the program from running beside the first under the same user, and
// counts the copies that may run side by side.
//
// The claim: a copy claims the application title; the first copy to claim it holds it until it
// gives it back or ends (also when it dies), and hears the requests of later copies: to come
// forward, or to quit. The count: every copy that joins it counts as running until it leaves
// or ends (also when it dies). Programs with different titles never meet.
#include <QString>
#include <functional>

class SingleInstance {
public:
    // What a later copy asks of the first one.
    enum class Request { Activate, Quit };
    using RequestHandler = std::function<void(Request)>;

    virtual ~SingleInstance() = default;

    // Claims the title for this copy; true when this copy is the first. The first copy holds
    // the title until Release() and calls `onRequest` on the UI thread for every request of
    // another copy. A claim that fails for any reason (another copy, an unusable system
    // resource) counts as another copy running. Claiming again gives the title held before
    // back first.
    virtual bool Claim(const QString& applicationTitle, RequestHandler onRequest) = 0;
    // From a copy whose claim was refused: asks the first copy to come forward, or to quit.
    // True when the request was delivered; false from the first copy itself, before any
    // claim, and when no first copy listens.
    virtual bool AskFirstToActivate() = 0;
    virtual bool AskFirstToQuit() = 0;
    // Gives a held title back; nothing when none is held.
    virtual void Release() = 0;

    // Counts this copy among the running copies of the title until LeaveCount() or its end.
    // False when the count cannot be kept (this copy then counts as the only one).
    virtual bool JoinCount(const QString& applicationTitle) = 0;
    // The copies of the joined title that run now, this one included; 1 when not joined.
    virtual int CountCopies() = 0;
    virtual void LeaveCount() = 0;
};
