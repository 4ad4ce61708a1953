#pragma once
// The re-check of messages whose send call got no answer: the provider is asked for the
// message ID behind each one's checking ID, and a message it never received goes out again
// (see RecheckDecision).
#include "delivery/RetryPolicy.h"
#include "gateway/PassContext.h"

class TimeOutRecheck {
public:
    explicit TimeOutRecheck(PassContext& context);
    [[nodiscard]] PassEnd CheckTimedOutMessages();

    // The waits and limits in use ([Retry] of InitPrg.ini when constructed).
    RetryPolicy& Policy() { return m_policy; }

private:
    PassContext& c;
    RetryPolicy m_policy;
};
