#pragma once
// The inbox poll: the received messages of every dedicated line, up to 100 per line and
// pass, each handed to the database's analysis procedure.
#include "gateway/PassContext.h"

class InboxPass {
public:
    explicit InboxPass(PassContext& context) : c(context) { }
    void ReceiveInbox();

private:
    // The line's resume point: the ID of the last message taken, 0 before the first.
    int lastReceivedId(const QString& line);
    PassContext& c;
};
