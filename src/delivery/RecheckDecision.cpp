#include "delivery/RecheckDecision.h"
#include "util/NumberWords.h"
#include <limits>

namespace {
const QString kTimeOutServer = QStringLiteral("Time Out Server");
const QString kTimeOutStatus = QStringLiteral("TimeOut Status");

// The row of a message written with `code`: the other columns as each outcome needs them.
SendOutcome rowFor(qint64 smsId, const QDateTime& now, int code, const QVariant& tryNo, const QString& comment)
{
    SendOutcome o;
    o.Sms_Id = smsId;
    o.SendDate = now;
    o.TryNo = tryNo;
    o.Send_FeedBack = code;
    o.Comment = comment;
    return o;
}

// The moment after which the message is no longer sent again.
QDateTime deadlineOf(const RecheckInput& in, const RetryPolicy& policy)
{
    QDateTime end = QueueWindowEnd(in.message.AutoSendDate);
    if (!end.isValid())
        return in.now;
    if (in.retryTable) {
        const QDateTime first = in.message.Retry.Stored && in.message.Retry.FirstMark.isValid()
            ? in.message.Retry.FirstMark
            : in.message.SendDate;
        if (first.isValid())
            end = std::min(end, first.addSecs(qint64(policy.limitHours) * 3600));
    }
    return end;
}

// The retry state kept for the message, with its first unanswered call known.
RetryState keptState(const RecheckInput& in)
{
    RetryState r = in.message.Retry;
    r.Stored = true;
    if (!r.FirstMark.isValid())
        r.FirstMark = in.message.SendDate;
    return r;
}

RecheckDecision neverReceived(const RecheckInput& in)
{
    RecheckDecision d;
    d.kind = RecheckKind::NeverReceived;
    d.row = rowFor(in.message.Sms_Id, in.now, 6, in.tries.StoredTryNo, kTimeOutStatus);
    if (in.retryTable)
        d.retryWrite = RecheckDecision::RetryWrite::Drop;
    return d;
}

// Due again at once: the tries stay, the retry state goes on (its next unanswered call counts on).
RecheckDecision sendAgain(const RecheckInput& in, int calls)
{
    RecheckDecision d;
    d.kind = RecheckKind::SendAgain;
    d.row = rowFor(in.message.Sms_Id, in.now, 0, in.tries.StoredTryNo, kTimeOutServer);
    d.retryWrite = RecheckDecision::RetryWrite::Save;
    d.retry = keptState(in);
    d.retry.Calls = calls;
    d.retry.NextCheck = QDateTime();
    d.retry.SendAgain = false;
    return d;
}

RecheckDecision restUntil(const RecheckInput& in, const QDateTime& until)
{
    RecheckDecision d;
    if (!in.retryTable)
        return d;  // Unsettled: asked again on the next pass
    d.kind = RecheckKind::Rest;
    d.retryWrite = RecheckDecision::RetryWrite::Save;
    d.retry = keptState(in);
    d.retry.NextCheck = until;
    d.retry.SendAgain = false;
    return d;
}

// "Wrong CheckingMessageSentID", believed: the provider never received the last call.
RecheckDecision confirmedNeverReceived(const RecheckInput& in, const RetryPolicy& policy)
{
    const QDateTime deadline = deadlineOf(in, policy);
    if (in.now >= deadline)
        return neverReceived(in);
    if (!in.retryTable) {
        // Each such call spends a try.
        if (in.tries.TryNo + 1 >= in.tries.TryMax)
            return neverReceived(in);
        RecheckDecision d;
        d.kind = RecheckKind::SendAgain;
        d.row = rowFor(in.message.Sms_Id, in.now, 0, in.tries.TryNo + 1, kTimeOutServer);
        return d;
    }
    const int calls = in.message.Retry.Calls + 1;
    const QDateTime next = in.now.addSecs(policy.DelayAfter(calls));
    // A wait that would outlast the deadline is not waited: the message has its last chance now.
    if (next <= in.now || next >= deadline)
        return sendAgain(in, calls);
    RecheckDecision d;
    d.kind = RecheckKind::Wait;
    d.retryWrite = RecheckDecision::RetryWrite::Save;
    d.retry = keptState(in);
    d.retry.Calls = calls;
    d.retry.NextCheck = next;
    d.retry.SendAgain = true;
    return d;
}
}

QDateTime QueueWindowEnd(const QDateTime& autoSendDate)
{
    if (!autoSendDate.isValid())
        return QDateTime();
    return QDateTime(autoSendDate.date().addDays(2), QTime(0, 0), autoSendDate.timeSpec());
}

bool SendsAgainUnasked(const TimedOutMessage& m, const QDateTime& now)
{
    return m.Retry.Stored && m.Retry.SendAgain && (!m.Retry.NextCheck.isValid() || m.Retry.NextCheck <= now);
}

RecheckDecision DecideRecheck(const RecheckInput& in, const RetryPolicy& policy)
{
    if (!in.answer) {
        // Its wait is over: it goes out again unless its time is up.
        if (in.now >= deadlineOf(in, policy))
            return neverReceived(in);
        return sendAgain(in, in.message.Retry.Calls);
    }
    const QString& answer = *in.answer;
    if (!answer.isEmpty() && IsAllDigits(answer)) {
        bool ok = false;
        const qint64 id = answer.toLongLong(&ok);
        if (!ok || id > std::numeric_limits<qint32>::max()) {
            RecheckDecision d = restUntil(in, in.now.addSecs(policy.restSec));
            d.kind = RecheckKind::IdTooLarge;
            return d;
        }
        // An accepted send found by the re-check counts one more try, as in the dispatch.
        RecheckDecision d;
        d.kind = RecheckKind::Accepted;
        d.row = rowFor(in.message.Sms_Id, in.now, 2, in.tries.TryNo + 1, QStringLiteral(""));
        d.row->Send_RefCode = int(id);
        if (in.retryTable)
            d.retryWrite = RecheckDecision::RetryWrite::Drop;
        return d;
    }
    if (answer != QLatin1String("Wrong CheckingMessageSentID"))
        return restUntil(in, in.now.addSecs(policy.restSec));
    // A provider may record a message a moment late: "never received" is believed only some
    // time after the call.
    const QDateTime believedFrom = in.message.SendDate.isValid()
        ? in.message.SendDate.addSecs(policy.neverReceivedAfterSec)
        : in.now;
    if (in.now < believedFrom)
        return restUntil(in, believedFrom);
    return confirmedNeverReceived(in, policy);
}
