/*
 * Re-checks messages whose send call got no answer. For each one that is not due to go out again
 * unasked, it asks GetMessageID and reads the tries. DecideRecheck then chooses, and
 * SettleTimedOut writes the row and retry state. The policy is read once at construction, and each
 * message uses a copy whose settle time may be lengthened. The pass ends LeaseLost when the lease
 * forbids calls, Failed at the first TessalyError, and Done otherwise.
 */
#include "delivery/TimeOutRecheck.h"
#include "data/SmsStore.h"
#include "delivery/RecheckDecision.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"
#include "util/Log.h"
#include <algorithm>

TimeOutRecheck::TimeOutRecheck(PassContext& context) : c(context), m_policy(RetryPolicy::FromSettings()) { }

PassEnd TimeOutRecheck::CheckTimedOutMessages()
{
    SmsStore& store = c.store;
    BoxServiceSoap box = c.session.Box();
    // The listing is given the settle time, so it can leave out marks too recent to re-check.
    const QList<TimedOutMessage> listed = store.TimedOutMessages(m_policy.neverReceivedAfterSec);
    const bool retryTable = store.RetryTableReady();
    const QDateTime holderSince = c.lease.HolderSince();
    for (const TimedOutMessage& m : listed) {
        // A mark of an earlier holder: its request may have been on its way until its lease
        // ended, and reached the provider as late as the call's time-outs allow.
        RetryPolicy policy = m_policy;
        // For marks older than this holder's start, the longer wait wins: with the default 180 s
        // and an inherited 600 s, "never received" is believed only 600 s after the mark.
        if (holderSince.isValid() && m.SendDate.isValid() && m.SendDate < holderSince)
            policy.neverReceivedAfterSec = std::max(policy.neverReceivedAfterSec, c.lease.InheritedMarkSettleSec());
        try {
            // This is checked before every message, so nothing is asked once the lease is gone.
            // Messages settled earlier in the loop stay written.
            if (!c.lease.MayCall())
                return PassEnd::LeaseLost;
            RecheckInput in {m, std::nullopt, {}, store.ServerNow(), retryTable};
            if (!SendsAgainUnasked(m, in.now)) {
                c.op.SetStatusText(QStringLiteral("TimeOut Server Check...") + m.Phone);
                in.answer = box.GetMessageID(m.UserName, m.Password, m.Sms_Id);
                // The time is read again after the call, since the call may take long and the
                // decision must date its rows and waits from the answer.
                in.now = store.ServerNow();
            }
            in.tries = store.LocateMessage(m.Sms_Id);
            const RecheckDecision d = DecideRecheck(in, policy);
            if (d.kind == RecheckKind::SendAgain && !retryTable)
                Log::Warning(QStringLiteral("message %1: the provider never received its send; without the retry "
                                            "table this costs it a try (%2 of %3 now)")
                                 .arg(m.Sms_Id)
                                 .arg(in.tries.TryNo + 1)
                                 .arg(in.tries.TryMax));
            // Save passes the retry state, Drop removes it, and None does neither.
            store.SettleTimedOut(m.Sms_Id, d.row,
                d.retryWrite == RecheckDecision::RetryWrite::Save ? std::optional<RetryState>(d.retry) : std::nullopt,
                d.retryWrite == RecheckDecision::RetryWrite::Drop);
            // This is thrown only after the settle has written the rest, so the message waits and
            // the pass ends Failed.
            if (d.kind == RecheckKind::IdTooLarge)
                throw ProviderCallError(QStringLiteral("message ID %1 for checking ID %2 does not fit a 32-bit integer")
                                            .arg(in.answer->left(40))
                                            .arg(m.Sms_Id));
        } catch (const TessalyError& e) {
            c.op.LogError(e.text());
            c.op.SetStatusText(QStringLiteral("Error In TimeOut Server Check."));
            return PassEnd::Failed;
        }
    }
    return PassEnd::Done;
}
