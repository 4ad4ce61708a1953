/*
 * Polls the delivery state of accepted messages through the session's box service, ten reference
 * codes per GetMessagesStatus call. Each answer maps to a state code or keeps the listed one, and
 * each batch's updates go to SmsStore in one WriteDeliveries call. The first dedicated line's
 * blacklist rides along in every update. A TessalyError is logged and ends the pass with Failed,
 * and batches written before it stay.
 */
#include "delivery/DeliveryPoll.h"
#include "data/SmsStore.h"
#include "provider/ProviderSession.h"
#include "gateway/NestedEvents.h"
#include "util/Errors.h"

namespace {
const int kPollBatch = 10;

// The state code written for a delivery answer; -1 for an answer outside the known states.
int DeliveryStateCode(const QString& answer)
{
    static const std::pair<const char*, int> kStates[] = {
        {"Indeterminate", 2},
        {"SentToMobile", 3},
        {"FailedToMobile", 4},
        {"SentToComunicationCenter", 5},
        {"FailedToComunicationCenter", 6},
        {"Pending", 7},
        {"NoCredit", 8},
        {"MobileNumberInvalid", 9},
        {"BlackListMobileNumber", 11},
        {"InvalidSMS", 12},
    };
    for (const auto& [text, code] : kStates)
        if (answer == QLatin1String(text))
            return code;
    return -1;
}
}

PassEnd DeliveryPoll::CheckDeliveryStatus()
{
    SmsStore& store = c.store;
    try {
        QString blackList;
        int blackListFlag = 0;
        const QList<DedicatedLine> lines = store.DedicatedLines();
        if (!lines.isEmpty() && !lines.first().SMSNumber_BlackList.isEmpty()) {
            blackList = lines.first().SMSNumber_BlackList;
            blackListFlag = 1;
        }

        const QList<DeliveryCandidate> open = store.MessagesForDelivery();
        // An empty listing returns Done before any status text is shown or the session is touched.
        if (open.isEmpty())
            return PassEnd::Done;
        c.op.SetStatusText(QStringLiteral("کنترل وضعيت ارسال..."));
        BoxServiceSoap box = c.session.Box();

        // The first candidate's credentials are used for all batches.
        const QString user = open.first().UserName;
        const QString password = open.first().Password;
        for (qsizetype start = 0; start < open.size(); start += kPollBatch) {
            // mid gives the last batch what remains: 23 candidates are taken as 0–9, 10–19 and
            // 20–22.
            const QList<DeliveryCandidate> batch = open.mid(start, kPollBatch);
            LetNestedEventsRun();
            QStringList ids;
            for (const DeliveryCandidate& m : batch)
                ids << m.RefCodeText;
            const QStringList answers = box.GetMessagesStatus(user, password, ids);

            // A message without an answer keeps its row untouched and is polled again. The
            // call's answers are written with one statement.
            QList<DeliveryUpdate> updates;
            for (qsizetype i = 0; i < batch.size() && i < answers.size(); ++i) {
                const DeliveryCandidate& m = batch[i];
                const QString& answer = answers[i];
                int code = DeliveryStateCode(answer);
                if (code < 0)
                    code = m.Send_FeedBack;  // unknown or "Wrong messageSentID": the listed code stays
                // EndFollowUp stays an empty string except for a "Wrong messageSentID" answer.
                DeliveryUpdate u {m.Sms_Id, m.Send_RefCode, code, m.SendDate, blackList, blackListFlag, QString()};
                if (answer == QLatin1String("Wrong messageSentID"))
                    u.EndFollowUp = QStringLiteral("گذشت زمان دليوري");
                updates << u;
            }
            // This is also called when no answer came back, with an empty list.
            store.WriteDeliveries(updates);
        }
        return PassEnd::Done;
    } catch (const TessalyError& e) {
        c.op.LogError(QStringLiteral("delivery poll: %1").arg(e.text()));
        c.op.SetStatusText(QStringLiteral("خطادرکنترل وضعيت ارسال"));
        return PassEnd::Failed;
    }
}
