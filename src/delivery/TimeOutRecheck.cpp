#include "delivery/TimeOutRecheck.h"
#include "data/SmsStore.h"
#include "delivery/RecheckDecision.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"

void TimeOutRecheck::CheckTimedOutMessages()
{
    SmsStore& store = c.store;
    BoxServiceSoap box = c.session.Box();
    for (const TimedOutMessage& m : store.TimedOutMessages()) {
        try {
            c.op.SetStatusText(QStringLiteral("TimeOut Server Check...") + m.Phone);
            const QString answer = box.GetMessageID(m.UserName, m.Password, m.Sms_Id);
            const MessageTries tries = store.LocateMessage(m.Sms_Id);
            const RecheckDecision d = DecideRecheck(m.Sms_Id, answer, tries, store.ServerNow());
            switch (d.kind) {
            case RecheckKind::Accepted:
            case RecheckKind::Requeued:
            case RecheckKind::NeverReceived: store.WriteSendOutcome(d.row); break;
            case RecheckKind::Unsettled:
                // Nothing settled: the message rests like a polled one, so the other timed-out
                // messages get their turn.
                store.StampTimeOutCheck(m.Sms_Id);
                break;
            case RecheckKind::IdTooLarge:
                store.StampTimeOutCheck(m.Sms_Id);
                throw ProviderCallError(QStringLiteral("message ID %1 for checking ID %2 does not fit a 32-bit integer")
                                            .arg(answer.left(40))
                                            .arg(m.Sms_Id));
            }
        } catch (const TessalyError& e) {
            c.op.LogError(e.text());
            c.op.SetStatusText(QStringLiteral("Error In TimeOut Server Check."));
            return;
        }
    }
}
