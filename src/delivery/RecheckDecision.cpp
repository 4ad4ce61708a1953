#include "delivery/RecheckDecision.h"
#include "util/NumberWords.h"
#include <limits>

RecheckDecision DecideRecheck(qint64 smsId, const QString& answer, const MessageTries& tries, const QDateTime& now)
{
    RecheckDecision d;
    d.row.Sms_Id = smsId;
    d.row.SendDate = now;
    if (!answer.isEmpty() && IsAllDigits(answer)) {
        bool ok = false;
        const qint64 id = answer.toLongLong(&ok);
        if (!ok || id > std::numeric_limits<qint32>::max()) {
            d.kind = RecheckKind::IdTooLarge;
            return d;
        }
        // An accepted send found by the re-check counts one more try, as in the dispatch.
        d.kind = RecheckKind::Accepted;
        d.row.TryNo = tries.TryNo + 1;
        d.row.Send_FeedBack = 2;
        d.row.Send_RefCode = int(id);
        d.row.Comment = QStringLiteral("");
        return d;
    }
    if (answer != QLatin1String("Wrong CheckingMessageSentID"))
        return d;
    // The provider never received it: it goes out again while it has tries left.
    if (tries.TryNo + 1 < tries.TryMax) {
        d.kind = RecheckKind::Requeued;
        d.row.TryNo = tries.TryNo + 1;
        d.row.Send_FeedBack = 0;
        d.row.Comment = QStringLiteral("Time Out Server");
        return d;
    }
    d.kind = RecheckKind::NeverReceived;
    d.row.TryNo = tries.StoredTryNo;
    d.row.Send_FeedBack = 6;
    d.row.Comment = QStringLiteral("TimeOut Status");
    return d;
}
