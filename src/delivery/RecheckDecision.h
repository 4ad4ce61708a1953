#pragma once
// What the re-check does with a message whose send call got no answer: a pure decision over the
// provider's answer to GetMessageID, the message's tries and dates and its retry state, so
// every case can be checked as a table.
//
// A found message ID is taken at once. "Wrong CheckingMessageSentID" is believed only
// `neverReceivedAfterSec` after the mark, since a provider may record a message a moment late.
// A call the provider never received costs no try where the retry table is kept: the message
// waits (the policy's growing delays) and goes out again, until the earlier of `limitHours` after
// its first unanswered call and the end of the day after its send time (after which the queue
// listing would no longer offer it); then it ends failed (6, "TimeOut Status"). Without the
// retry table each such call spends a try, as the queue's tries allow.
#include "data/SmsRows.h"
#include "delivery/RetryPolicy.h"
#include <QDateTime>
#include <QString>
#include <optional>

enum class RecheckKind {
    Accepted,  // digits: the provider took it; code 2 with that ID, one more try
    SendAgain,  // never received, with time (or, without the retry table, a try) left: due again
    NeverReceived,  // never received, and no time (or try) left: code 6 "TimeOut Status"
    Wait,  // never received: waits in state 10 for its next try
    Rest,  // the answer settled nothing (yet): asked again after a rest
    Unsettled,  // the same without the retry table: nothing written
    IdTooLarge,  // digits beyond a 32-bit message ID: a failure of the re-check
};

struct RecheckInput {
    TimedOutMessage message;
    std::optional<QString> answer;  // nullopt: not asked (the message was due to go out again)
    MessageTries tries;
    QDateTime now;
    bool retryTable = false;  // the database holds the retry table
};

struct RecheckDecision {
    RecheckKind kind = RecheckKind::Unsettled;
    std::optional<SendOutcome> row;  // written to the message's row
    enum class RetryWrite { None, Save, Drop } retryWrite = RetryWrite::None;
    RetryState retry;  // saved for RetryWrite::Save
};

// Whether the message is to go out again without asking the provider first.
bool SendsAgainUnasked(const TimedOutMessage& m, const QDateTime& now);

RecheckDecision DecideRecheck(const RecheckInput& in, const RetryPolicy& policy);

// The last moment the queue listing offers a message with this send time: the end of the day
// after it (an invalid time for a message without one, which the listing never offers).
QDateTime QueueWindowEnd(const QDateTime& autoSendDate);
