/*
 * Pure functions that turn one provider result into a kind, and that kind into the outcome row,
 * the status text and the sound for it. ClassifySendResult comes first; its kind drives the other
 * three, and SendOutcomeFor reparses the result into an ID for Accepted. Nothing is shared or
 * written to the database.
 */
#include "dispatch/SendResultDecision.h"
#include "util/NumberWords.h"
#include "util/ShamsiDate.h"
#include <limits>

namespace {
// The result as a storable message ID; nullopt when it is none.
std::optional<int> messageId(const QString& r)
{
    bool ok = false;
    const qint64 id = r.toLongLong(&ok);
    // For example "2147483648" parses but exceeds the 32-bit maximum, so it yields nullopt.
    if (!ok || r.isEmpty() || id > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return int(id);
}
}

SendResultKind ClassifySendResult(const std::optional<QString>& result)
{
    if (!result)
        return SendResultKind::Unsettled;
    const QString& r = *result;
    if (IsAllDigits(r))
        return messageId(r) ? SendResultKind::Accepted : SendResultKind::Unsettled;
    if (r == QLatin1String("No Credit"))
        return SendResultKind::NoCredit;
    // Whole-text comparisons: case and blanks must match exactly.
    if (r == QLatin1String("Mobile Number is Empty") || r == QLatin1String("Mobile number is invalid or empty."))
        return SendResultKind::WrongNumber;
    return SendResultKind::Rejected;
}

SendOutcome SendOutcomeFor(SendResultKind kind, qint64 smsId, const std::optional<QString>& result,
    const MessageTries& tries, const QDateTime& now, const QString& translation)
{
    SendOutcome o;
    o.Sms_Id = smsId;
    o.SendDate = now;
    switch (kind) {
    case SendResultKind::Accepted:
        o.TryNo = tries.TryNo + 1;
        o.Send_FeedBack = 2;
        // Relies on kind having come from ClassifySendResult, which returns Accepted only when
        // result holds a parseable ID.
        o.Send_RefCode = *messageId(*result);
        o.Comment = QStringLiteral("");  // empty, not NULL
        break;
    case SendResultKind::NoCredit:
        // The stored TryNo is kept unchanged, so the message stays due with its tries as they
        // were.
        o.TryNo = tries.StoredTryNo;
        o.Send_FeedBack = 0;
        o.Comment = translation + QStringLiteral(" ") + ShamsiDateText(now) + QStringLiteral(" ") +
            now.time().toString(QStringLiteral("HH:mm:ss"));
        break;
    case SendResultKind::WrongNumber:
        o.TryNo = tries.TryMax;
        o.Send_FeedBack = 1;
        o.Comment = QStringLiteral("شماره اشتباه");
        break;
    case SendResultKind::Rejected:
        o.TryNo = tries.TryMax;
        o.Send_FeedBack = 1;
        o.Comment = translation;
        break;
    case SendResultKind::Unsettled:
        // Send_RefCode keeps its default value here and in the other non-Accepted cases.
        o.TryNo = tries.StoredTryNo;
        o.Send_FeedBack = 10;
        o.Comment = QStringLiteral("Time Out Server");
        break;
    }
    return o;
}

QString SendStatusTextFor(SendResultKind kind, const QString& phone)
{
    switch (kind) {
    case SendResultKind::WrongNumber: return QStringLiteral("شماره اشتباه ") + phone;
    case SendResultKind::Rejected: return QStringLiteral("خطا در ارسال ") + phone;
    // Accepted, NoCredit and Unsettled yield a null string, so the panel stays unchanged.
    default: return QString();
    }
}

SendSound SendSoundFor(SendResultKind kind)
{
    switch (kind) {
    case SendResultKind::Accepted: return SendSound::Ok;
    case SendResultKind::NoCredit:
    case SendResultKind::Rejected: return SendSound::Fail;
    default: return SendSound::None;
    }
}
