// The credit of one provider account.
#include "app/TFrmMain.h"
#include "provider/ProxyStep.h"
#include "provider/SmsService2Soap.h"
#include "util/Errors.h"

// The proxy and timeout steps are applied after the service is obtained and before the call; a
// TessalyError from any of the four steps yields the error word.
QString TFrmMain::QueryCredit(const QString& UserName, const QString& Password)
{
    try {
        SmsService2Soap service = GetSmsService2Soap(HTTPRIO1);
        ApplyProxyStep(HTTPRIO1);
        ApplyTimeoutStep(HTTPRIO1, 1000000);
        return TranslateSendResult(service.GetRemainingCredit(UserName, Password));
    } catch (const TessalyError&) {
        return QStringLiteral("خطا");
    }
}
