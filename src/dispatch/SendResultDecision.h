#pragma once
// What one provider result of a send call does to its message: a pure decision, so every
// answer can be checked as a table.
#include "data/SmsRows.h"
#include <QDateTime>
#include <QString>
#include <optional>

enum class SendResultKind {
    Accepted,  // digits that fit a 32-bit message ID: code 2, one more try, the ID
    NoCredit,  // "No Credit": stays due (code 0), tries kept, dated comment; ends the pass
    WrongNumber,  // "Mobile Number is Empty" / "Mobile number is invalid or empty.": code 1, tries ended
    Rejected,  // any other text: code 1, tries ended, the translated text as comment
    Unsettled,  // no result, or digits that are no storable ID: code 10 "Time Out Server",
                // settled later by the message's checking ID
};

enum class SendSound { None, Ok, Fail };

// nullopt: the provider gave no result for the message.
SendResultKind ClassifySendResult(const std::optional<QString>& result);

// The row written for a classified result. `tries` are the message's tries (for Unsettled,
// as listed); `translation` is the result's translated text (NoCredit and Rejected).
SendOutcome SendOutcomeFor(SendResultKind kind, qint64 smsId, const std::optional<QString>& result,
    const MessageTries& tries, const QDateTime& now, const QString& translation);

// Status panel text after the write: null when the panel stays as it is.
QString SendStatusTextFor(SendResultKind kind, const QString& phone);

SendSound SendSoundFor(SendResultKind kind);
