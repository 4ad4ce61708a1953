#pragma once
// One dispatch pass over the queue of due messages: batches of one message group sent with
// one SendMessage call each, and every outcome written back to its row.
#include "gateway/PassContext.h"

class DispatchPass {
public:
    explicit DispatchPass(PassContext& context) : c(context) { }

    // True when the pass ran through the whole list.
    bool SendPendingMessages();

private:
    PassContext& c;
};
