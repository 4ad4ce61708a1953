/*
 * Runs the provider credit work through the shared PassContext: its session gives the provider
 * service, its store the dedicated lines and the credit record, its op the tray, balloons and
 * message boxes, and its cycle is handed along to TranslateAndReport with each answer. QueryCredit
 * catches provider errors itself, so UpdateChargeRecord writes one answer per line, and only store
 * failures reach its own catch. ReportCredit asks every line again and shows the result at once.
 */
#include "credit/CreditPass.h"
#include "data/SmsStore.h"
#include "dispatch/TranslateSendResult.h"
#include "gateway/NestedEvents.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/NumberWords.h"

QString CreditPass::QueryCredit(const QString& UserName, const QString& Password)
{
    try {
        SmsService2Soap service = c.session.Credit();
        // Each answer passes through TranslateAndReport with the pass's cycle before it is
        // returned.
        return TranslateAndReport(c.cycle, service.GetRemainingCredit(UserName, Password));
    } catch (const TessalyError& e) {
        Log::Error(QStringLiteral("credit query of user '%1' failed: %2").arg(UserName, e.text()));
        return QStringLiteral("خطا");
    }
}

PassEnd CreditPass::UpdateChargeRecord()
{
    c.op.SetTrayLook(TrayLook::Normal, true);
    try {
        for (const DedicatedLine& line : c.store.DedicatedLines())
            c.store.WriteCharge(QueryCredit(line.UserName, line.Password));
        return PassEnd::Done;
    } catch (const TessalyError& e) {
        // A database failure ends the record; the lines before it are written.
        Log::Error(QStringLiteral("credit record: %1").arg(e.text()));
        return PassEnd::Failed;
    }
}

void CreditPass::ReportCredit()
{
    LetNestedEventsRun();
    try {
        // The service is obtained before the line list is read, so a session failure shows the
        // error box even when no line is configured.
        SmsService2Soap service = c.session.Credit();
        const QList<DedicatedLine> lines = c.store.DedicatedLines();
        if (lines.isEmpty()) {
            c.op.ShowBalloon(
                QStringLiteral("Qalix SMS"), QStringLiteral("خط اختصاصي شما در نرمافزار تنظيم نشده"), bitInfo, 10);
            return;
        }
        QString report;
        for (const DedicatedLine& line : lines) {
            const QString answer =
                TranslateAndReport(c.cycle, service.GetRemainingCredit(line.UserName, line.Password));
            // For line "3000123" with answer "15000" this adds "3000123=>15000 ريال" and a line
            // break, then the amount in words on a second line; an answer that is not all digits
            // gets only the first line.
            report +=
                line.SMSNumber + QStringLiteral("=>") + answer + QStringLiteral(" ريال ") + QStringLiteral("\r\n");
            if (IsAllDigits(answer)) {
                bool ok = false;
                const qint64 amount = answer.toLongLong(&ok, 10);
                // The conversion fails on digit strings beyond the range of qint64; the error
                // quotes at most 40 characters of the answer.
                if (!ok)
                    throw ProviderCallError(QStringLiteral("credit answer '%1' of line %2 is not a number")
                                                .arg(answer.left(40), line.SMSNumber));
                report += NumberToWords(double(amount)) + QStringLiteral(" ريال ") + QStringLiteral("\r\n");
            }
        }
        c.op.ShowBalloon(QStringLiteral("Qalix SMS"),
            QStringLiteral("اعتبار خط اختصاصي شما : ") + QStringLiteral("\r\n") + report, bitInfo, 20);
    } catch (const TessalyError& e) {
        Log::Error(QStringLiteral("credit report: %1").arg(e.text()));
        c.op.MessageBox(QStringLiteral("حساب"), QStringLiteral("مشكل در برقراري ارتباط با سرور"), mbOK, mtInformation);
    }
}
