// One dispatch pass over the queue of due messages.
#include "app/TFrmMain.h"
#include "app/TGradProgress.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"
#include "dispatch/SendOutcome.h"
#include "dispatch/TFrmSmsPromptSend_New.h"
#include "provider/BoxServiceSoap.h"
#include "provider/ProxyStep.h"
#include "util/Errors.h"
#include "util/NumberWords.h"
#include "util/ShamsiDate.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <limits>

namespace {
// The most rows one SendMessage call carries; while NoCredit is set the pass uses 1 instead (see
// limit below).
const int kBatchLimit = 89;

// One message of a batch: its row, its recipient and its try count as listed.
struct BatchMessage {
    qint64 smsId = 0;
    QString phone;
    // TryNo as the list holds it, NULL included, so markTimedOut can write it back unchanged.
    QVariant tryNo;
};

// The current list row's SMSGroup_Ref as text; consecutive rows with equal text may share one
// call.
QString groupText(TStatement* list)
{
    return list->FieldByName(QStringLiteral("SMSGroup_Ref")).AsString();
}
}

namespace {
// A call without an answer: the row leaves the queue with code 10 and keeps its tries; the
// time-out re-check settles it later by its checking ID.
void markTimedOut(const BatchMessage& m)
{
    // The send date is the server's time, and the ref code is written as NULL.
    WriteSendOutcome(m.smsId, ServerNow(), m.tryNo, 10, QVariant(), QStringLiteral("Time Out Server"));
}
}

// Returns true only when the whole list was walked; every early end returns false.
bool TFrmMain::SendPendingMessages()
{
    TDMSmsServer* dm = DMSmsServer;
    // cm_SetNumber runs on every call, even when sending is paused or the service is down.
    dm->cm_SetNumber->Prepared = true;
    dm->cm_SetNumber->ExecSQL();
    dm->cm_SetNumber->Prepared = false;

    // A checked cbSend pauses sending: the pass returns before it touches the timers, SendBusy or
    // the list.
    if (cbSend->isChecked())
        return false;

    // TimerCheckWeb stays off while the pass runs and is switched back on at most exits; SendBusy
    // 1 marks the pass as running.
    TimerCheckWeb->SetEnabled(false);
    SendBusy = 1;
    Gauge1->SetPosition(0);

    // Any of these flags ends the pass before the list is read; only the inbox timer restarts, and
    // TimerCheckWeb stays off.
    if (ServiceDown || OfflineMode || UserDisconnected) {
        SendBusy = 0;
        TimerRecSms->SetEnabled(true);
        return false;
    }

    TStatement* list = dm->qrSmsList;
    // Disconnect exit: reopening the list drops the current position; SendBusy and TimerCheckWeb
    // are left as they are.
    auto endByDisconnect = [&] {
        list->Close();
        list->Open();
        TimerRecSms->SetEnabled(true);
        return false;
    };

    try {
        HTTPRIOV8BoxSrv.UseUTF8InHeader = true;
        // The shared RIO gets UTF-8 headers, the time-out and the proxy before the service proxy
        // is taken from it.
        ApplyTimeoutStep(HTTPRIOV8BoxSrv, 1000000);
        ApplyProxyStep(HTTPRIOV8BoxSrv);
        BoxServiceSoap box = GetBoxServiceSoap(HTTPRIOV8BoxSrv);

        // Reopening re-reads which messages are due; the record count then sizes the progress
        // gauge.
        list->Close();
        list->Open();
        const int limit = NoCredit ? 1 : kBatchLimit;
        Gauge1->SetMaxValue(list->RecordCount());

        // The prompt appears only when something is due; Tag -1 checks cbSend, so later calls stop
        // at the pause check above.
        if (!list->IsEmpty()) {
            int tag = 0;
            {
                // The dialog is scoped so that it is destroyed before the pass goes on.
                TFrmSmsPromptSend_New prompt(this);
                prompt.exec();
                tag = prompt.Tag;
            }
            if (tag == -1) {
                cbSend->setChecked(true);
                TimerCheckWeb->SetEnabled(true);
                return false;
            }
            cbSend->setChecked(false);
        }

        list->First();
        // Each outer round builds one batch from consecutive rows and sends it with a single call.
        while (!list->Eof()) {
            QList<BatchMessage> batch;
            QString group = groupText(list);
            for (;;) {
                // A batch ends at the list's end, at a change of group text or at the limit; with
                // limit 89, 200 rows of one group go as 89, 89 and 22.
                if (list->Eof() || groupText(list) != group || batch.size() >= limit)
                    break;
                if (UserDisconnected)
                    return endByDisconnect();
                const QString phone = list->FieldByName(QStringLiteral("Phone")).AsString();
                SetStatusText(QStringLiteral("ارسال به ") + phone);
                Gauge1->SetPosition(Gauge1->Position() + 1);
                batch.append({list->FieldByName(QStringLiteral("Sms_Id")).AsInt64(), phone,
                              list->FieldByName(QStringLiteral("TryNo")).value});
                group = groupText(list);
                list->Next();
                // A row with blank group text always goes alone, because the batch ends right
                // after it is added.
                if (group.trimmed().isEmpty())
                    break;
            }
            // Steps back so the current row is the batch's last; the Next at the end of the round
            // then reaches the first unsent row.
            if (!list->Eof())
                list->Prior();

            // Lets the UI handle pending events, a disconnect among them, before the call is made.
            QCoreApplication::processEvents();
            if (UserDisconnected)
                return endByDisconnect();

            // The call's single values come from the batch's last row, the current one.
            QStringList mobiles;
            // Each message's Sms_Id is sent as its checking ID, the key by which the time-out
            // re-check settles it.
            QList<qint64> checkingIds;
            for (const BatchMessage& m : batch) {
                mobiles << m.phone;
                checkingIds << m.smsId;
            }
            // A NULL Flash is sent as a null string; any other value is trimmed.
            const TField flash = list->FieldByName(QStringLiteral("Flash"));
            QStringList results;
            bool answered = true;
            try {
                results = box.SendMessage(list->FieldByName(QStringLiteral("UserName")).AsString(),
                                          list->FieldByName(QStringLiteral("Password")).AsString(),
                                          list->FieldByName(QStringLiteral("SMSNumber")).AsString(),
                                          mobiles,
                                          list->FieldByName(QStringLiteral("Msg")).AsString(),
                                          flash.IsNull() ? QString() : flash.AsString().trimmed(),
                                          checkingIds);
            } catch (const ProviderCallError&) {
                // Only ProviderCallError counts as no answer; any other exception is not caught by
                // this try.
                answered = false;
            }

            if (!answered) {
                for (const BatchMessage& m : batch) {
                    // With no answer, every message of the batch is marked code 10; a failed write
                    // here is not caught inside the loop.
                    markTimedOut(m);
                    SetStatusText(QStringLiteral("Time Out Server"));
                }
            } else {
                // Set by the batch's first "No Credit", so the tray, balloon and server status
                // change once while each such row still gets its own outcome; it also keeps a
                // later accepted row from clearing NoCredit.
                bool noCreditSeen = false;
                for (int i = 0; i < batch.size(); ++i) {
                    const BatchMessage& m = batch[i];
                    // Results are matched to messages by position, so a shorter result list leaves
                    // the tail of the batch without results.
                    if (i >= results.size()) {
                        // No result for this message: the provider may have taken it all the
                        // same, so it is settled by its checking ID instead of being sent again.
                        try {
                            markTimedOut(m);
                        } catch (const TessalyError&) {
                        }
                        continue;
                    }
                    const QString r = results[i];

                    // Each result re-reads its row by ID for the current TryNo, TryMax and phone
                    // instead of using the listed values.
                    TStatement* locate = dm->qrLocateSMS;
                    locate->Close();
                    locate->ParamByName(QStringLiteral("Ar_SMS_ID")).setValue(m.smsId);
                    locate->Open();
                    // rowTryNo keeps a NULL TryNo as NULL for the No Credit write; tryNo is its
                    // integer form for the comparison and the increment.
                    const QVariant rowTryNo = locate->FieldByName(QStringLiteral("TryNo")).value;
                    const int tryNo = locate->FieldByName(QStringLiteral("TryNo")).AsInteger();
                    const int tryMax = locate->FieldByName(QStringLiteral("TryMax")).AsInteger();
                    const QString phone = locate->FieldByName(QStringLiteral("Phone")).AsString();
                    // The limit is checked before the result is written, so this row and the rest
                    // of the batch keep their rows as they were.
                    if (tryNo >= tryMax) {
                        // The retry limit ends the pass; SendBusy stays 1. When "No Credit" came
                        // earlier in this batch, its end still applies: the credit-exhausted mode
                        // needs the connection check and the inbox running.
                        if (noCreditSeen) {
                            TimerCheckWeb->SetEnabled(true);
                            TimerRecSms->SetEnabled(true);
                        }
                        return false;
                    }

                    try {
                        if (IsAllDigits(r)) {
                            bool ok = false;
                            const qint64 id = r.toLongLong(&ok);
                            // For example "3000000000" is all digits but exceeds 2147483647, so it
                            // is marked code 10 and not stored.
                            if (!ok || r.isEmpty() || id > std::numeric_limits<qint32>::max()) {
                                // Not storable as a message ID: settle it by its checking ID.
                                markTimedOut(m);
                                continue;
                            }
                            // Accepted: code 2, one try more than the row held, the provider's ID
                            // as ref code and a null comment.
                            WriteSendOutcome(m.smsId, ServerNow(), tryNo + 1, 2, int(id), QString());
                            PlayNotification(SoundSendOk);
                            // An accepted row clears NoCredit only when no "No Credit" came
                            // earlier in this batch.
                            if (!noCreditSeen) {
                                NoCredit = false;
                                SetServerStatus(1);
                            }
                        } else if (r == QLatin1String("No Credit")) {
                            if (!noCreditSeen) {
                                noCreditSeen = true;
                                NoCredit = true;
                                SetTrayLook(&ImgTryYellow, true);
                                SetServerStatus(2);
                                CoolTrayIcon1->ShowBalloonHint(
                                    QStringLiteral("Qalix SMS"),
                                    QStringLiteral("ميزان اعتبار خط شما کافي نيست !\r\nلطفا نسبت به شارژ حساب خود اقدام نماييد"),
                                    bitWarning, 10);
                            }
                            const QDateTime now = ServerNow();
                            const QString comment = TranslateSendResult(r) + QStringLiteral(" ") + ShamsiDateText(now) +
                                                    QStringLiteral(" ") + now.time().toString(QStringLiteral("HH:mm:ss"));
                            // No Credit keeps the row due with code 0 and its stored TryNo, NULL
                            // included, so a later pass sends it again.
                            WriteSendOutcome(m.smsId, now, rowTryNo, 0, QVariant(), comment);
                            PlayNotification(SoundSendFail);
                        } else if (r == QLatin1String("Mobile Number is Empty") ||
                                   r == QLatin1String("Mobile number is invalid or empty.")) {
                            // A wrong number ends the tries: TryNo is set to TryMax with code 1.
                            WriteSendOutcome(m.smsId, ServerNow(), tryMax, 1, QVariant(), QStringLiteral("شماره اشتباه"));
                            SetStatusText(QStringLiteral("شماره اشتباه ") + phone);
                        } else {
                            const QString comment = TranslateSendResult(r);
                            // Any other text also ends the tries with code 1 and keeps the
                            // translated text as the comment.
                            WriteSendOutcome(m.smsId, ServerNow(), tryMax, 1, QVariant(), comment);
                            SetStatusText(QStringLiteral("خطا در ارسال ") + phone);
                            PlayNotification(SoundSendFail);
                        }
                    } catch (const TessalyError&) {
                        // The message keeps its row as it was and stays due.
                    }
                }
                // After the whole batch a No Credit ends the pass with both timers running;
                // SendBusy stays 1, and the next pass sends one row per call.
                if (noCreditSeen) {
                    TimerCheckWeb->SetEnabled(true);
                    TimerRecSms->SetEnabled(true);
                    return false;
                }
            }
            // Moves from the batch's last row to the first row of the next batch.
            list->Next();
        }

        TimerCheckWeb->SetEnabled(true);
        TimerRecSms->SetEnabled(true);
        Gauge1->SetPosition(0);
        list->Close();
        list->Open();
        // Only this normal end and the error handler below set SendBusy back to 0.
        SendBusy = 0;
        return true;
    } catch (const std::exception&) {
        // Any std::exception not caught inside resets the pass: SendBusy 0 and all three timers
        // on, TimerMain included, which no other exit here touches.
        Gauge1->SetPosition(0);
        list->Close();
        list->Open();
        CoolTrayIcon1->ShowBalloonHint(QString(), QStringLiteral("بروز خطاي نامشخص در سيستم ..."), bitWarning, 10);
        SendBusy = 0;
        TimerMain->SetEnabled(true);
        TimerCheckWeb->SetEnabled(true);
        TimerRecSms->SetEnabled(true);
        return false;
    }
}
