// The inbox poll: received messages of every dedicated line into the database.
#include "app/DedicatedLines.h"
#include "app/TFrmMain.h"
#include "app/TGradProgress.h"
#include "data/TDMSmsServer.h"
#include "provider/InboxServiceSoap.h"
#include "provider/ProxyStep.h"
#include "util/Errors.h"
#include <QCoreApplication>

namespace {
const int kInboxBatch = 100;

// The line's resume point: the ID of the last message taken, 0 before the first.
int lastReceivedId(const QString& line)
{
    // Closing first lets the reopened query read the current line's row.
    TStatement* q = DMSmsServer->qrMaxWebID;
    q->Close();
    q->ParamByName(QStringLiteral("Ar_SMSNumber")).setValue(line);
    q->Open();
    // No row yields 0, meaning no message has been taken yet.
    if (q->IsEmpty())
        return 0;
    const QString text = q->FieldByName(QStringLiteral("xDescription")).AsString();
    bool ok = false;
    const int id = text.trimmed().toInt(&ok, 10);
    // A non-number stops the poll instead of restarting from an invented point.
    if (!ok)
        throw DatabaseError(QStringLiteral("the stored inbox resume point of line %1 is not a number: '%2'").arg(line, text.left(40)));
    return id;
}

void handToDatabase(const MessageReceived& m)
{
    TStatement* sp = DMSmsServer->Sp_Sms_AnalyzSMS;
    sp->ParamByName(QStringLiteral("@Msg")).setValue(m.Body);
    sp->ParamByName(QStringLiteral("@Ar_Time")).setValue(m.Date);
    sp->ParamByName(QStringLiteral("@Ar_Phone")).setValue(m.From);
    sp->ParamByName(QStringLiteral("@Ar_SMSNumber")).setValue(m.To_);
    sp->ParamByName(QStringLiteral("@Ar_Web_ID")).setValue(m.ID);
    sp->ParamByName(QStringLiteral("@Ar_CharCount")).setValue(m.CharCount);
    sp->ParamByName(QStringLiteral("@Ar_UnicodeMsg")).setValue(m.IsUnicode ? 1 : 0);
    // Every message handed here is passed with kind 1.
    sp->ParamByName(QStringLiteral("@Ar_RecKind")).setValue(1);
    // The procedure is prepared only for this one execution and unprepared right after.
    sp->Prepared = true;
    sp->ExecSQL();
    sp->Prepared = false;
}
}

void TFrmMain::ReceiveInbox()
{
    // The connection check is held off while the poll runs and is enabled again both after the
    // lines and in the TessalyError handler.
    TimerCheckWeb->SetEnabled(false);
    try {
        InboxServiceSoap inbox = GetInboxServiceSoap(HTTPRIORec);
        ApplyProxyStep(HTTPRIORec);
        ApplyTimeoutStep(HTTPRIORec, 1000000);

        const QList<DedicatedLine> lines = ReadDedicatedLines();
        if (lines.isEmpty()) {
            CoolTrayIcon1->ShowBalloonHint(QStringLiteral("Qalix SMS"),
                                           QStringLiteral("کاربر گرامي\r\nخط اختصاصي خود را در نرم افزار وارد نماييد"),
                                           bitInfo, 10);
            SetStatusText(QStringLiteral("عدم شناسايي خط اختصاصي"));
        }
        for (const DedicatedLine& line : lines) {
            // Read before each List call so every line resumes from its own point.
            const int lastId = lastReceivedId(line.SMSNumber);
            SetStatusText(QStringLiteral("دريافت پيام "));
            QCoreApplication::processEvents();
            const QList<MessageReceived> received = inbox.List(line.UserName, line.Password, line.SMSNumber, lastId, kInboxBatch);
            // The bar is reset for each line, sized to that line's listing.
            Gauge1->SetMaxValue(received.size());
            Gauge1->SetPosition(0);
            for (const MessageReceived& m : received) {
                SetStatusText(QStringLiteral("دريافت پيام ") + m.From);
                handToDatabase(m);
                Gauge1->SetPosition(Gauge1->Position() + 1);
            }
            // The point moves to the ID of the last listed message: a listing of 41, 42, 43 stores
            // "43". An empty listing leaves it alone and plays no sound.
            if (!received.isEmpty()) {
                TStatement* cm = DMSmsServer->cmUpdateMaxWebID;
                cm->Prepared = true;
                cm->ParamByName(QStringLiteral("Ar_SMSNumber")).setValue(line.SMSNumber);
                cm->ParamByName(QStringLiteral("Ar_Desc")).setValue(QString::number(received.last().ID));
                cm->ExecSQL();
                cm->Prepared = false;
                PlayNotification(SoundReceived);
            }
        }
        TimerCheckWeb->SetEnabled(true);
    } catch (const TessalyError&) {
        // The poll ends here and later lines are not tried until the next tick.
        TimerCheckWeb->SetEnabled(true);
        CoolTrayIcon1->ShowBalloonHint(QStringLiteral("Qalix SMS"), QStringLiteral("خطا در سرويس دريافت پيام كوتاه "), bitError, 10);
        SetStatusText(QStringLiteral("خطا در دريافت"));
    }
}
