#include "dispatch/DispatchPass.h"
#include "data/SmsStore.h"
#include "dispatch/SendResultDecision.h"
#include "dispatch/TranslateSendResult.h"
#include "gateway/SendPause.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"
#include <QCoreApplication>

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

// The row of a message whose call got no answer: code 10, tries as listed.
SendOutcome unsettled(const QueuedMessage& m, const QDateTime& now)
{
    MessageTries listed;
    listed.StoredTryNo = m.TryNo;
    return SendOutcomeFor(SendResultKind::Unsettled, m.Sms_Id, std::nullopt, listed, now, QString());
}
}

bool DispatchPass::SendPendingMessages()
{
    SmsStore& store = c.store;
    GatewayState& s = c.state;
    WorkTimers& t = c.timers;
    store.AssignLines();

    if (s.SendPaused)
        return false;

    t.TimerCheckWeb.SetEnabled(false);
    s.SendBusy = 1;
    c.op.SetProgress(0);

    if (s.ServiceDown || s.OfflineMode || s.UserDisconnected) {
        s.SendBusy = 0;
        t.TimerRecSms.SetEnabled(true);
        return false;
    }

    auto endByDisconnect = [&] {
        store.DueMessages();
        t.TimerRecSms.SetEnabled(true);
        return false;
    };
    // "No Credit" ends the pass with the connection check and the inbox running.
    auto endCreditExhausted = [&] {
        t.TimerCheckWeb.SetEnabled(true);
        t.TimerRecSms.SetEnabled(true);
        return false;
    };

    try {
        BoxServiceSoap box = c.session.Box();
        const QList<QueuedMessage> due = store.DueMessages();
        const int limit = s.NoCredit ? 1 : kBatchLimit;
        c.op.SetProgressMax(int(due.size()));

        if (!due.isEmpty()) {
            if (!c.op.ConfirmSend(int(due.size()))) {
                SetSendPaused(s, t, c.op, true);
                t.TimerCheckWeb.SetEnabled(true);
                return false;
            }
            SetSendPaused(s, t, c.op, false);
        }

        qsizetype next = 0;
        while (next < due.size()) {
            if (s.UserDisconnected)
                return endByDisconnect();
            const qsizetype first = next;
            const QList<QueuedMessage> batch = takeBatch(due, next, limit);
            for (qsizetype i = first; i < next; ++i) {
                c.op.SetStatusText(QStringLiteral("ارسال به ") + due[i].Phone);
                c.op.SetProgress(c.op.Progress() + 1);
            }

            QCoreApplication::processEvents();
            if (s.UserDisconnected)
                return endByDisconnect();

            const QueuedMessage& last = batch.last();
            QStringList mobiles;
            QList<qint64> checkingIds;
            for (const QueuedMessage& m : batch) {
                mobiles << m.Phone;
                checkingIds << m.Sms_Id;
            }
            std::optional<QStringList> results;
            try {
                results = box.SendMessage(
                    last.UserName, last.Password, last.SMSNumber, mobiles, last.Msg, last.Flash, checkingIds);
            } catch (const ProviderCallError&) {
            }

            if (!results) {
                for (const QueuedMessage& m : batch) {
                    store.WriteSendOutcome(unsettled(m, store.ServerNow()));
                    c.op.SetStatusText(QStringLiteral("Time Out Server"));
                }
                continue;
            }

            bool noCreditSeen = false;
            for (qsizetype i = 0; i < batch.size(); ++i) {
                const QueuedMessage& m = batch[i];
                if (i >= results->size()) {
                    // No result for this message: the provider may have taken it all the same,
                    // so it is settled by its checking ID instead of being sent again.
                    try {
                        store.WriteSendOutcome(unsettled(m, store.ServerNow()));
                    } catch (const TessalyError&) {
                    }
                    continue;
                }
                const QString r = results->at(i);
                const MessageTries tries = store.LocateMessage(m.Sms_Id);
                if (tries.TryNo >= tries.TryMax) {
                    // The retry limit ends the pass; SendBusy stays 1.
                    if (noCreditSeen)
                        endCreditExhausted();
                    return false;
                }

                try {
                    const SendResultKind kind = ClassifySendResult(r);
                    if (kind == SendResultKind::Unsettled) {
                        store.WriteSendOutcome(unsettled(m, store.ServerNow()));
                        continue;
                    }
                    if (kind == SendResultKind::NoCredit && !noCreditSeen) {
                        noCreditSeen = true;
                        s.NoCredit = true;
                        c.op.SetTrayLook(TrayLook::Yellow, true);
                        store.SetServerStatus(2);
                        c.op.ShowBalloon(QStringLiteral("Qalix SMS"),
                            QStringLiteral(
                                "ميزان اعتبار خط شما کافي نيست !\r\nلطفا نسبت به شارژ حساب خود اقدام نماييد"),
                            bitWarning, 10);
                    }
                    const QString translation = kind == SendResultKind::NoCredit || kind == SendResultKind::Rejected
                        ? TranslateSendResult(s, r)
                        : QString();
                    store.WriteSendOutcome(SendOutcomeFor(kind, m.Sms_Id, r, tries, store.ServerNow(), translation));
                    const QString status = SendStatusTextFor(kind, tries.Phone);
                    if (!status.isNull())
                        c.op.SetStatusText(status);
                    const SendSound sound = SendSoundFor(kind);
                    if (sound != SendSound::None)
                        c.op.PlayNotification(sound == SendSound::Ok ? s.SoundSendOk : s.SoundSendFail);
                    if (kind == SendResultKind::Accepted && !noCreditSeen) {
                        s.NoCredit = false;
                        store.SetServerStatus(1);
                    }
                } catch (const TessalyError&) {
                    // The message keeps its row as it was and stays due.
                }
            }
            if (noCreditSeen)
                return endCreditExhausted();
        }

        t.TimerCheckWeb.SetEnabled(true);
        t.TimerRecSms.SetEnabled(true);
        c.op.SetProgress(0);
        store.DueMessages();
        s.SendBusy = 0;
        return true;
    } catch (const std::exception&) {
        c.op.SetProgress(0);
        store.DueMessages();
        c.op.ShowBalloon(QString(), QStringLiteral("بروز خطاي نامشخص در سيستم ..."), bitWarning, 10);
        s.SendBusy = 0;
        t.TimerMain.SetEnabled(true);
        t.TimerCheckWeb.SetEnabled(true);
        t.TimerRecSms.SetEnabled(true);
        return false;
    }
}
