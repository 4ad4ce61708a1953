#include "dispatch/DispatchPass.h"
#include "data/SmsStore.h"
#include "dispatch/SendResultDecision.h"
#include "dispatch/TranslateSendResult.h"
#include "gateway/NestedEvents.h"
#include "provider/ProviderSession.h"
#include "provider/soap/SoapCodec.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/StopRequest.h"
#include <algorithm>

namespace {
const int kBatchLimit = 89;

// The messages of one call, in list order; the call's single values come from the last.
QList<QueuedMessage> takeBatch(const QList<QueuedMessage>& due, qsizetype& next, int limit)
{
    QList<QueuedMessage> batch;
    QString group = due[next].SMSGroup_Ref;
    while (next < due.size() && due[next].SMSGroup_Ref == group && batch.size() < limit) {
        batch.append(due[next]);
        ++next;
        if (group.trimmed().isEmpty())
            break;
    }
    return batch;
}

// The mark of a message whose call got (or may get) no answer: code 10; its tries stay.
SendOutcome unsettledMark(const QDateTime& now)
{
    return SendOutcomeFor(SendResultKind::Unsettled, 0, std::nullopt, MessageTries(), now, QString());
}

// What a handled result shows and plays once its row is written.
struct ResultEffect {
    SendResultKind kind;
    QString phone;
    bool startsCreditExhausted = false;  // the batch's first "No Credit"
    bool afterNoCredit = false;  // a "No Credit" came earlier in the batch
};

bool publishStatus(SmsStore& store, int value)
{
    try {
        store.SetServerStatus(value);
        return true;
    } catch (const TessalyError& e) {
        // The published state is only information for other programs; the pass goes on.
        Log::Warning(QStringLiteral("dispatch: publishing the server status %1 failed: %2").arg(value).arg(e.text()));
        return false;
    }
}

const char* const kUnexpected = "بروز خطاي نامشخص در سيستم ...";
}

PassEnd DispatchPass::endUnrecorded(const QString& what)
{
    c.op.LogError(what);
    c.op.SetStatusText(QString::fromUtf8(kUnexpected));
    c.op.ShowBalloon(QString(), QString::fromUtf8(kUnexpected), bitWarning, 10);
    return PassEnd::Unrecorded;
}

bool DispatchPass::RecordUnrecorded()
{
    if (m_unrecorded.isEmpty())
        return true;
    try {
        c.store.WriteSendOutcomes(m_unrecorded);
        m_unrecorded.clear();
        return true;
    } catch (const std::exception& e) {
        c.op.LogError(QStringLiteral("the outcomes of %1 sent messages still cannot be recorded: %2")
                          .arg(m_unrecorded.size())
                          .arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
}

PassEnd DispatchPass::SendPendingMessages()
{
    SmsStore& store = c.store;
    const GatewayState& s = c.state;
    store.AssignLines();

    if (s.SendPaused)
        return PassEnd::Paused;

    c.cycle.Reached(PassEvent::DispatchStarts);

    if (s.ServiceDown || s.OfflineMode || s.UserDisconnected)
        return PassEnd::Gated;

    // Nothing is sent before the outcomes of the last batch are in the database.
    if (!m_unrecorded.isEmpty()) {
        try {
            store.WriteSendOutcomes(m_unrecorded);
            m_unrecorded.clear();
        } catch (const TessalyError& e) {
            return endUnrecorded(QStringLiteral("the outcomes of %1 sent messages still cannot be recorded: %2")
                                     .arg(m_unrecorded.size())
                                     .arg(e.text()));
        }
    }

    auto endByDisconnect = [&] {
        store.RefreshPendingCount();
        return PassEnd::Disconnected;
    };

    try {
        BoxServiceSoap box = c.session.Box();
        const QList<QueuedMessage> due = store.DueMessages();
        const int limit = s.NoCredit ? 1 : kBatchLimit;
        c.progress.SetMax(int(due.size()));

        if (!due.isEmpty()) {
            if (!c.op.ConfirmSend(int(due.size())))
                return PassEnd::HeldBack;
            c.cycle.Reached(PassEvent::SendConfirmed);
        }

        // The working state is published once per pass: its later acceptances would write the
        // same value again (a "No Credit", which publishes 2, ends the pass).
        bool workingPublished = false;
        qsizetype next = 0;
        while (next < due.size()) {
            if (s.UserDisconnected)
                return endByDisconnect();
            const qsizetype first = next;
            const QList<QueuedMessage> batch = takeBatch(due, next, limit);
            for (qsizetype i = first; i < next; ++i) {
                c.op.SetStatusText(QStringLiteral("ارسال به ") + due[i].Phone);
                c.progress.Step();
            }

            LetNestedEventsRun();
            // A stop (exit, SIGTERM) sends no further batch: a batch is marked only when it goes out.
            if (s.UserDisconnected || StopRequested())
                return endByDisconnect();

            // The tries of every message as the batch goes out, with the server's time (one
            // read), then the marks.
            QList<qint64> ids;
            ids.reserve(batch.size());
            for (const QueuedMessage& m : batch)
                ids << m.Sms_Id;
            QDateTime markTime;
            const QList<MessageTries> tries = store.LocateMessages(ids, &markTime);
            try {
                // Marked only under this gateway's lease: a batch whose marks were refused
                // does not go out.
                const auto mark = [&] { return store.MarkSendOutcomes(ids, unsettledMark(markTime), c.lease.Fence()); };
                // A lease that expired with nobody else taking it is renewed once.
                if (!c.lease.MayCall() || (!mark() && !(c.lease.Renew() && mark())))
                    return PassEnd::LeaseLost;
            } catch (const TessalyError& e) {
                return endUnrecorded(
                    QStringLiteral("%1 messages not sent: they could not be marked before the call: %2")
                        .arg(batch.size())
                        .arg(e.text()));
            }

            const QueuedMessage& last = batch.last();
            QStringList mobiles;
            mobiles.reserve(batch.size());
            for (const QueuedMessage& m : batch)
                mobiles << m.Phone;
            if (XmlCannotCarry(last.Msg))
                Log::Warning(QStringLiteral("message %1: its text holds characters a SOAP request cannot carry (NUL or "
                                            "control characters); they are left out of what is sent")
                                 .arg(last.Sms_Id));
            if (last.MsgInvalidUtf8)
                Log::Warning(QStringLiteral("message %1: its stored text is not valid UTF-8; each invalid byte "
                                            "sequence is sent as U+FFFD").arg(last.Sms_Id));
            // A gateway frozen past its lease (its marks stand for the new holder to settle)
            // starts no call.
            if (!c.lease.MayCall())
                return PassEnd::LeaseLost;
            std::optional<QStringList> results;
            try {
                results = box.SendMessage(
                    last.UserName, last.Password, last.SMSNumber, mobiles, last.Msg, last.Flash, ids);
            } catch (const ProviderCallError& e) {
                c.op.LogError(e.text());
            }

            if (!results) {
                // The marks stand: the re-check settles the batch by its checking IDs.
                c.op.SetStatusText(QStringLiteral("Time Out Server"));
                continue;
            }

            // What each result does to its row; a message without a result (or without a
            // storable ID) keeps its mark. The rows are dated with the server's time as they are
            // written, unless a "No Credit" comment needs that time first (read once then).
            QDateTime now;
            const bool commentNeedsTime = std::any_of(results->cbegin(), results->cend(),
                [](const QString& r) { return ClassifySendResult(r) == SendResultKind::NoCredit; });
            if (commentNeedsTime) {
                now = markTime;
                try {
                    now = store.ServerNow();
                } catch (const TessalyError& e) {
                    Log::Warning(QStringLiteral("dispatch: the server time after the call could not be read (the "
                                                "time of the marks is used): %1")
                                     .arg(e.text()));
                }
            }
            QList<SendOutcome> outcomes;
            QList<ResultEffect> effects;
            bool noCreditSeen = false;
            bool retryLimit = false;
            for (qsizetype i = 0; i < batch.size() && i < results->size(); ++i) {
                if (tries[i].TryNo >= tries[i].TryMax) {
                    retryLimit = true;
                    break;
                }
                const QString& r = results->at(i);
                const SendResultKind kind = ClassifySendResult(r);
                if (kind == SendResultKind::Unsettled)
                    continue;
                ResultEffect effect {kind, tries[i].Phone, false, noCreditSeen};
                if (kind == SendResultKind::NoCredit && !noCreditSeen) {
                    noCreditSeen = true;
                    effect.startsCreditExhausted = true;
                }
                const QString translation = kind == SendResultKind::NoCredit || kind == SendResultKind::Rejected
                    ? TranslateAndReport(c.cycle, r)
                    : QString();
                outcomes << SendOutcomeFor(kind, batch[i].Sms_Id, r, tries[i], now, translation);
                effects << effect;
            }
            try {
                store.WriteSendOutcomes(outcomes);
            } catch (const TessalyError& e) {
                m_unrecorded = outcomes;
                return endUnrecorded(QStringLiteral("the outcomes of %1 sent messages could not be recorded: %2")
                                         .arg(outcomes.size())
                                         .arg(e.text()));
            }

            for (const ResultEffect& e : effects) {
                if (e.startsCreditExhausted) {
                    c.cycle.Reached(PassEvent::CreditExhausted);
                    c.op.SetTrayLook(TrayLook::Yellow, true);
                    publishStatus(store, 2);
                    c.op.ShowBalloon(QStringLiteral("Qalix SMS"),
                        QStringLiteral("ميزان اعتبار خط شما کافي نيست !\r\nلطفا نسبت به شارژ حساب خود اقدام نماييد"),
                        bitWarning, 10);
                }
                const QString status = SendStatusTextFor(e.kind, e.phone);
                if (!status.isNull())
                    c.op.SetStatusText(status);
                const SendSound sound = SendSoundFor(e.kind);
                if (sound != SendSound::None)
                    c.op.PlayNotification(sound == SendSound::Ok ? s.SoundSendOk : s.SoundSendFail);
                if (e.kind == SendResultKind::Accepted && !e.afterNoCredit) {
                    c.cycle.Reached(PassEvent::CreditAvailable);
                    if (!workingPublished)
                        workingPublished = publishStatus(store, 1);
                }
            }
            if (retryLimit)
                return noCreditSeen ? PassEnd::RetryLimitAfterNoCredit : PassEnd::RetryLimit;
            if (noCreditSeen)
                return PassEnd::NoCredit;
        }

        store.RefreshPendingCount();
        return PassEnd::Done;
    } catch (const std::exception&) {
        c.op.LogError(QStringLiteral("dispatch pass ended by an unexpected failure: %1").arg(CurrentErrorText()));
        store.RefreshPendingCount();
        c.op.ShowBalloon(QString(), QString::fromUtf8(kUnexpected), bitWarning, 10);
        return PassEnd::Failed;
    }
}
