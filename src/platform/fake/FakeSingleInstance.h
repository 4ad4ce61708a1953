#pragma once
// The single-instance claim and the count of copies in memory. By default this copy is the
// first and the only one; a test sets `anotherCopyRuns` to have the claim refused and
// `otherCountedCopies` for the copies that joined the count elsewhere, and calls
// RequestActivation() / RequestQuit() to play a later copy that asks this one.
#include "platform/SingleInstance.h"

class FakeSingleInstance : public SingleInstance {
public:
    bool Claim(const QString& applicationTitle, RequestHandler onRequest) override;
    bool AskFirstToActivate() override;
    bool AskFirstToQuit() override;
    void Release() override;
    bool JoinCount(const QString& applicationTitle) override;
    int CountCopies() override;
    void LeaveCount() override;

    // Another copy asks this one to come forward, or to quit: calls the handler of the claim.
    // False when this copy holds no title.
    bool RequestActivation();
    bool RequestQuit();
    bool Holds() const { return m_held; }
    bool Joined() const { return m_joined; }

    bool anotherCopyRuns = false;
    int otherCountedCopies = 0;
    QString claimedTitle;  // the title of the last claim
    int activationRequestsSent = 0;  // requests this copy delivered to the other one
    int quitRequestsSent = 0;

private:
    bool deliver(int& sent);
    bool request(Request what);
    bool m_claimed = false;
    bool m_held = false;
    bool m_joined = false;
    RequestHandler m_onRequest;
};
