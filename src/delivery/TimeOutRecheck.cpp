#include "delivery/TimeOutRecheck.h"
#include "data/SmsStore.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"
#include "util/NumberWords.h"
#include <limits>

void TimeOutRecheck::CheckTimedOutMessages()
{
    SmsStore& store = c.store;
    BoxServiceSoap box = c.session.Box();
    for (const TimedOutMessage& m : store.TimedOutMessages()) {
        try {
            c.op.SetStatusText(QStringLiteral("TimeOut Server Check...") + m.Phone);
            const QString answer = box.GetMessageID(m.UserName, m.Password, m.Sms_Id);
            const MessageTries tries = store.LocateMessage(m.Sms_Id);

            if (!answer.isEmpty() && IsAllDigits(answer)) {
                bool ok = false;
                const qint64 id = answer.toLongLong(&ok);
                if (!ok || id > std::numeric_limits<qint32>::max()) {
                    // A re-check that settled nothing: the message rests like a polled one, so
                    // older timed-out messages get their turn.
                    store.StampTimeOutCheck(m.Sms_Id);
                    throw ProviderCallError(
                        QStringLiteral("message ID %1 for checking ID %2 does not fit a 32-bit integer")
                            .arg(answer.left(40))
                            .arg(m.Sms_Id));
                }
                // An accepted send found by the re-check counts one more try, as in the dispatch.
                store.WriteSendOutcome({m.Sms_Id, store.ServerNow(), tries.TryNo + 1, 2, int(id), QString()});
            } else if (answer == QLatin1String("Wrong CheckingMessageSentID")) {
                store.WriteSendOutcome(
                    {m.Sms_Id, store.ServerNow(), tries.StoredTryNo, 6, QVariant(), QStringLiteral("TimeOut Status")});
            } else {
                store.StampTimeOutCheck(m.Sms_Id);
            }
        } catch (const TessalyError&) {
            c.op.SetStatusText(QStringLiteral("Error In TimeOut Server Check."));
            return;
        }
    }
}
