#pragma once
// What the provider's answer to GetMessageID does to a message whose send call got no answer:
// a pure decision, so every answer can be checked as a table.
#include "data/SmsRows.h"
#include <QDateTime>
#include <QString>

enum class RecheckKind {
    Accepted,  // digits: the provider took it; code 2 with that ID, one more try
    Requeued,  // "Wrong CheckingMessageSentID" with tries left: due again, one more try
    NeverReceived,  // "Wrong CheckingMessageSentID" without tries left: code 6 "TimeOut Status"
    Unsettled,  // any other answer (an empty one too): nothing written, checked again later
    IdTooLarge,  // digits beyond a 32-bit message ID: a failure of the re-check
};

struct RecheckDecision {
    RecheckKind kind = RecheckKind::Unsettled;
    SendOutcome row;  // written for Accepted, Requeued and NeverReceived
};

RecheckDecision DecideRecheck(qint64 smsId, const QString& answer, const MessageTries& tries, const QDateTime& now);
