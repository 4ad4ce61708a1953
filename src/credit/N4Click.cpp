// The tray menu's credit query.
#include "app/DedicatedLines.h"
#include "app/TFrmMain.h"
#include "provider/SmsService2Soap.h"
#include "util/Dialogs.h"
#include "util/Errors.h"
#include "util/NumberWords.h"
#include <QCoreApplication>

// Shows each dedicated line's remaining credit in the tray balloon, in digits and, for an
// all-digit answer, in words as well; pending events are processed before the provider is asked.
void TFrmMain::N4Click()
{
    QCoreApplication::processEvents();
    try {
        SmsService2Soap service = GetSmsService2Soap(HTTPRIO1);
        const QList<DedicatedLine> lines = ReadDedicatedLines();
        if (lines.isEmpty()) {
            CoolTrayIcon1->ShowBalloonHint(QStringLiteral("Qalix SMS"), QStringLiteral("خط اختصاصي شما در نرمافزار تنظيم نشده"),
                                           bitInfo, 10);
            return;
        }
        QString report;
        for (const DedicatedLine& line : lines) {
            // Each answer is translated before it is tested, so a translated error text gets no
            // words line.
            const QString answer = TranslateSendResult(service.GetRemainingCredit(line.UserName, line.Password));
            report += line.SMSNumber + QStringLiteral("=>") + answer + QStringLiteral(" ريال ") + QStringLiteral("\r\n");
            if (IsAllDigits(answer)) {
                bool ok = false;
                const qint64 amount = answer.toLongLong(&ok, 10);
                // Digit strings beyond qint64's range fail here; the message quotes at most 40
                // characters of the answer.
                if (!ok)
                    throw ProviderCallError(QStringLiteral("credit answer '%1' of line %2 is not a number").arg(answer.left(40), line.SMSNumber));
                report += NumberToWords(double(amount)) + QStringLiteral(" ريال ") + QStringLiteral("\r\n");
            }
        }
        CoolTrayIcon1->ShowBalloonHint(QStringLiteral("Qalix SMS"),
                                       QStringLiteral("اعتبار خط اختصاصي شما : ") + QStringLiteral("\r\n") + report, bitInfo, 20);
    } catch (const TessalyError&) {
        PersianMessageBox(QStringLiteral("حساب"), QStringLiteral("مشكل در برقراري ارتباط با سرور"), mbOK, mtInformation);
    }
}
