// The delivery status poll of accepted messages.
#include "app/DedicatedLines.h"
#include "app/TFrmMain.h"
#include "data/TDMSmsServer.h"
#include "provider/BoxServiceSoap.h"
#include "provider/ProxyStep.h"
#include "util/Errors.h"
#include <QCoreApplication>

namespace {
// Ten reference codes go to each GetMessagesStatus call, so 23 listed rows make three calls, of
// 10, 10 and 3 codes.
const int kPollBatch = 10;

// The fields of one listed row, copied out before the cursor moves on, so that a batch can still
// be written after its rows have been passed.
struct PolledMessage {
    QString refCodeText;
    QVariant refCode;
    qint64 smsId = 0;
    QDateTime sendDate;
    int feedBack = 0;
};

// The state code written for a delivery answer; -1 for an answer outside the known states.
int stateCodeOf(const QString& answer)
{
    // This is an exact, case-sensitive match, so an answer that differs in any letter from every
    // entry gives -1. No answer maps to code 1 or 10.
    static const std::pair<const char*, int> kStates[] = {
        {"Indeterminate", 2}, {"SentToMobile", 3}, {"FailedToMobile", 4}, {"SentToComunicationCenter", 5},
        {"FailedToComunicationCenter", 6}, {"Pending", 7}, {"NoCredit", 8}, {"MobileNumberInvalid", 9},
        {"BlackListMobileNumber", 11}, {"InvalidSMS", 12},
    };
    for (const auto& [text, code] : kStates)
        if (answer == QLatin1String(text))
            return code;
    return -1;
}
}

void TFrmMain::CheckDeliveryStatus()
{
    try {
        QString blackList;
        int blackListFlag = 0;
        const QList<DedicatedLine> lines = ReadDedicatedLines();
        // Only the first dedicated line's blacklist is used. Without one, every update gets an
        // empty list and flag 0.
        if (!lines.isEmpty() && !lines.first().SMSNumber_BlackList.isEmpty()) {
            blackList = lines.first().SMSNumber_BlackList;
            blackListFlag = 1;
        }

        TStatement* listing = DMSmsServer->qrListForDelivery;
        // Close before Open runs the listing query again, so rows written by the previous poll are
        // read fresh.
        listing->Close();
        listing->Open();
        if (listing->IsEmpty())
            return;
        SetStatusText(QStringLiteral("کنترل وضعيت ارسال..."));

        HTTPRIOV8BoxSrv.UseUTF8InHeader = true;
        BoxServiceSoap box = GetBoxServiceSoap(HTTPRIOV8BoxSrv);
        ApplyProxyStep(HTTPRIOV8BoxSrv);
        ApplyTimeoutStep(HTTPRIOV8BoxSrv, 1000000);

        // The user name and password are read from the row the cursor stands on after Open, and
        // they serve every batch of this poll.
        const QString user = listing->FieldByName(QStringLiteral("UserName")).AsString();
        const QString password = listing->FieldByName(QStringLiteral("Password")).AsString();
        listing->First();
        while (!listing->Eof()) {
            QList<PolledMessage> batch;
            // This fills at most kPollBatch rows and leaves the cursor on the first unread row,
            // where the next batch starts.
            while (!listing->Eof() && batch.size() < kPollBatch) {
                PolledMessage m;
                const TField ref = listing->FieldByName(QStringLiteral("Send_RefCode"));
                m.refCode = ref.value;
                m.refCodeText = ref.AsString();
                m.smsId = listing->FieldByName(QStringLiteral("SMS_ID")).AsInt64();
                QDateTime sent = listing->FieldByName(QStringLiteral("SendDate")).AsDateTime();
                // The time is rebuilt from hour, minute and second, which drops the milliseconds:
                // 10:15:30.250 becomes 10:15:30.
                sent.setTime(QTime(sent.time().hour(), sent.time().minute(), sent.time().second()));
                m.sendDate = sent;
                m.feedBack = listing->FieldByName(QStringLiteral("Send_FeedBack")).AsInteger();
                batch.append(m);
                listing->Next();
            }

            // The event loop runs between provider calls, so the window keeps answering during a
            // long poll.
            QCoreApplication::processEvents();
            QStringList ids;
            for (const PolledMessage& m : batch)
                ids << m.refCodeText;
            const QStringList answers = box.GetMessagesStatus(user, password, ids);

            // A message without an answer keeps its row untouched and is polled again.
            for (int i = 0; i < batch.size() && i < answers.size(); ++i) {
                const PolledMessage& m = batch[i];
                const QString& answer = answers[i];
                int code = stateCodeOf(answer);
                if (code < 0)
                    code = m.feedBack;  // unknown or "Wrong messageSentID": the listed code stays
                // A "Wrong messageSentID" row is first written through updDelivery with
                // DeliveryFlag 0 and a description. It then still goes through cmUpdateDelivery
                // with its listed feedback code.
                if (answer == QLatin1String("Wrong messageSentID")) {
                    TStatement* upd = DMSmsServer->updDelivery;
                    upd->ParamByName(QStringLiteral("DeliveryFlag")).setValue(0);
                    upd->ParamByName(QStringLiteral("DeliveryDesc")).setValue(QStringLiteral("گذشت زمان دليوري"));
                    upd->ParamByName(QStringLiteral("SMS_Id")).setValue(m.smsId);
                    upd->Prepared = true;
                    upd->ExecSQL();
                    upd->Prepared = false;
                }
                TStatement* cm = DMSmsServer->cmUpdateDelivery;
                cm->ParamByName(QStringLiteral("SMSNumberBlackList")).setValue(blackList);
                cm->ParamByName(QStringLiteral("BlackListSendWithPublicNumber")).setValue(blackListFlag);
                cm->ParamByName(QStringLiteral("Ar_Send_RefCode")).setValue(m.refCode);
                cm->ParamByName(QStringLiteral("Ar_SMS_ID")).setValue(m.smsId);
                // This is the table's code, or the listed Send_FeedBack when the answer matched no
                // entry.
                cm->ParamByName(QStringLiteral("Ar_Send_FeedBack")).setValue(code);
                cm->ParamByName(QStringLiteral("Ar_SendDate")).setValue(m.sendDate);
                cm->Prepared = true;
                cm->ExecSQL();
                cm->Prepared = false;
            }
        }
    } catch (const TessalyError&) {
        // A TessalyError anywhere ends the whole poll. Batches already written stay, and the rest
        // are polled on a later run.
        SetStatusText(QStringLiteral("خطادرکنترل وضعيت ارسال"));
    }
}
