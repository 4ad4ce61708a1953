// The re-check of messages whose send call got no answer.
#include "app/TFrmMain.h"
#include "data/TDMMain.h"
#include "data/TDMSmsServer.h"
#include "dispatch/SendOutcome.h"
#include "provider/BoxServiceSoap.h"
#include "provider/ProxyStep.h"
#include "util/Errors.h"
#include "util/NumberWords.h"
#include <limits>

namespace {
// A re-check that settled nothing: the message rests like a polled one, so older timed-out
// messages get their turn.
void stampUnsettled(qint64 smsId)
{
    // Only the message's ID is bound; the statement's effect on the row is decided in the
    // database.
    TStatement* cm = DMSmsServer->cmStampTimeOutCheck;
    cm->ParamByName(QStringLiteral("Ar_SMS_ID")).setValue(smsId);
    cm->Prepared = true;
    cm->ExecSQL();
    cm->Prepared = false;
}
}

void TFrmMain::CheckTimedOutMessages()
{
    HTTPRIOV8BoxSrv.UseUTF8InHeader = true;
    BoxServiceSoap box = GetBoxServiceSoap(HTTPRIOV8BoxSrv);
    ApplyProxyStep(HTTPRIOV8BoxSrv);
    ApplyTimeoutStep(HTTPRIOV8BoxSrv, 1000000);

    TStatement* listing = DMSmsServer->qrListTimeOut;
    listing->Close();
    listing->Open();
    listing->First();
    // Each row has its own try, but the catch returns, so the rows after a failing one wait for
    // the next run.
    while (!listing->Eof()) {
        try {
            const qint64 smsId = listing->FieldByName(QStringLiteral("SMS_ID")).AsInt64();
            SetStatusText(QStringLiteral("TimeOut Server Check...") + listing->FieldByName(QStringLiteral("Phone")).AsString());
            const QString answer = box.GetMessageID(listing->FieldByName(QStringLiteral("UserName")).AsString(),
                                                    listing->FieldByName(QStringLiteral("Password")).AsString(), smsId);

            TStatement* locate = DMSmsServer->qrLocateSMS;
            locate->Close();
            locate->ParamByName(QStringLiteral("Ar_SMS_ID")).setValue(smsId);
            locate->Open();
            // TryNo comes from the located row of this message, not from the timed-out listing.
            const TField tryNo = locate->FieldByName(QStringLiteral("TryNo"));

            // An all-digit answer is the provider's message ID for this checking ID, so the send
            // was accepted.
            if (!answer.isEmpty() && IsAllDigits(answer)) {
                bool ok = false;
                const qint64 id = answer.toLongLong(&ok);
                // An ID that fails to parse or exceeds 2147483647 is stamped first and then
                // thrown. The catch then ends the run with the message resting.
                if (!ok || id > std::numeric_limits<qint32>::max()) {
                    stampUnsettled(smsId);
                    throw ProviderCallError(QStringLiteral("message ID %1 for checking ID %2 does not fit a 32-bit integer")
                                                .arg(answer.left(40)).arg(smsId));
                }
                // An accepted send found by the re-check counts one more try, as in the dispatch.
                WriteSendOutcome(smsId, ServerNow(), tryNo.AsInteger() + 1, 2, int(id), QString());
            } else if (answer == QLatin1String("Wrong CheckingMessageSentID")) {
                // Code 6 is written with the stored TryNo value unchanged and no reference code.
                WriteSendOutcome(smsId, ServerNow(), tryNo.value, 6, QVariant(),
                             QStringLiteral("TimeOut Status"));
            } else {
                // Any other answer, the empty one included, settles nothing and only stamps the
                // row.
                stampUnsettled(smsId);
            }
        } catch (const TessalyError&) {
            SetStatusText(QStringLiteral("Error In TimeOut Server Check."));
            return;
        }
        listing->Next();
    }
}
