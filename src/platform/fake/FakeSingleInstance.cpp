/*
 * Plays the claim in memory: m_claimed marks that a claim was made, m_held that it succeeded, and
 * the test's anotherCopyRuns decides which of the two.
 */
#include "platform/fake/FakeSingleInstance.h"

bool FakeSingleInstance::Claim(const QString& applicationTitle, RequestHandler onRequest)
{
    // Releasing first drops any earlier handler, so a refused claim leaves nothing held.
    Release();
    claimedTitle = applicationTitle;
    m_claimed = true;
    if (anotherCopyRuns)
        return false;
    m_held = true;
    m_onRequest = std::move(onRequest);
    return true;
}

bool FakeSingleInstance::deliver(int& sent)
{
    // Only a refused claim can send: not before claiming, not from the holder, and not while the
    // test says no other copy runs.
    if (!m_claimed || m_held || !anotherCopyRuns)
        return false;
    ++sent;
    return true;
}

bool FakeSingleInstance::AskFirstToActivate()
{
    return deliver(activationRequestsSent);
}

bool FakeSingleInstance::AskFirstToQuit()
{
    return deliver(quitRequestsSent);
}

void FakeSingleInstance::Release()
{
    m_claimed = false;
    m_held = false;
    m_onRequest = nullptr;
}

bool FakeSingleInstance::JoinCount(const QString&)
{
    m_joined = true;
    return true;
}

int FakeSingleInstance::CountCopies()
{
    // Joined with otherCountedCopies at 2 this gives 3; not joined, 1 whatever the test set.
    return m_joined ? 1 + otherCountedCopies : 1;
}

void FakeSingleInstance::LeaveCount()
{
    m_joined = false;
}

bool FakeSingleInstance::request(Request what)
{
    if (!m_held)
        return false;
    // A held title without a handler still counts as delivered.
    if (m_onRequest)
        m_onRequest(what);
    return true;
}

bool FakeSingleInstance::RequestActivation()
{
    return request(Request::Activate);
}

bool FakeSingleInstance::RequestQuit()
{
    return request(Request::Quit);
}
