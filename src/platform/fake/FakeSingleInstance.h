#pragma once
// The single-instance claim in memory. By default this copy is the first; a test sets
// `anotherCopyRuns` to have the claim refused, and calls RequestActivation() to play a later
// copy that asks this one to come forward.
#include "platform/SingleInstance.h"

class FakeSingleInstance : public SingleInstance {
public:
    bool Claim(const QString& applicationTitle, std::function<void()> activateRequested) override;
    bool AskFirstToActivate() override;
    void Release() override;

    // Another copy asks this one to come forward: calls the handler of the claim. False when
    // this copy holds no title.
    bool RequestActivation();
    bool Holds() const { return m_held; }

    bool anotherCopyRuns = false;
    QString claimedTitle;  // the title of the last claim
    int activationRequestsSent = 0;  // requests this copy delivered to the other one

private:
    bool m_claimed = false;
    bool m_held = false;
    std::function<void()> m_activateRequested;
};
