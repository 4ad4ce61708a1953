#include "platform/fake/FakeSingleInstance.h"

bool FakeSingleInstance::Claim(const QString& applicationTitle, std::function<void()> activateRequested)
{
    Release();
    claimedTitle = applicationTitle;
    m_claimed = true;
    if (anotherCopyRuns)
        return false;
    m_held = true;
    m_activateRequested = std::move(activateRequested);
    return true;
}

bool FakeSingleInstance::AskFirstToActivate()
{
    if (!m_claimed || m_held || !anotherCopyRuns)
        return false;
    ++activationRequestsSent;
    return true;
}

void FakeSingleInstance::Release()
{
    m_claimed = false;
    m_held = false;
    m_activateRequested = nullptr;
}

bool FakeSingleInstance::RequestActivation()
{
    if (!m_held)
        return false;
    if (m_activateRequested)
        m_activateRequested();
    return true;
}
