#pragma once
// The re-check of messages whose send call got no answer: the provider is asked for the
// message ID behind each one's checking ID.
#include "gateway/PassContext.h"

class TimeOutRecheck {
public:
    explicit TimeOutRecheck(PassContext& context) : c(context) { }
    void CheckTimedOutMessages();

private:
    PassContext& c;
};
