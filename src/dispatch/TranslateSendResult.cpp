// Provider result texts and the Persian texts the system stores or shows for them.
#include "dispatch/TranslateSendResult.h"
#include <utility>

namespace {
// Pairs of an exact provider text and its Persian text, searched in order; the first equal entry
// wins.
const std::pair<QString, QString> kProviderTexts[] = {
    {QStringLiteral("Send Successfully"), QStringLiteral(" با موفقيت ارسال شد")},
    {QStringLiteral("Mobile Number is Empty"), QStringLiteral("پارامتر شماره موبايل خالي است")},
    {QStringLiteral("Virtual Number is Empty"), QStringLiteral("پارامتر شماره اختصاصي خالي است")},
    {QStringLiteral("Message Body is Invalid"), QStringLiteral("متن پيام معتبر نيست")},
    {QStringLiteral("Message Type is Invalid"), QStringLiteral("مقدار پارامتر Message Type غير مجاز است")},
    {QStringLiteral("Message is UnKnow"), QStringLiteral("پيام معتبر نيست")},
    {QStringLiteral("Mobile Array is Empty"), QStringLiteral("شماره موبايلها خالي است")},
    {QStringLiteral("Message is too Long"), QStringLiteral("متن پيام طولاني تر از حد استاندارد است")},
    {QStringLiteral("User Not Enable"), QStringLiteral("نام كاربري غير فعال است")},
    {QStringLiteral("No Credit"), QStringLiteral("اعتبار شما به اتمام رسيده است")},
    {QStringLiteral("Quota Full"), QStringLiteral("محدوديت مصرف روزانه شما به اتمام رسيده است")},
    {QStringLiteral("Wrong Number"), QStringLiteral("شماره اختصاصي اشتباه است")},
    {QStringLiteral("Username or Password Wrong"), QStringLiteral("نام كاربري يا رمز عبور اشتباه است")},
    {QStringLiteral("Mobile number is invalid or empty."), QStringLiteral("شماره همراه اشتباه است")},
};
}

std::optional<QString> KnownProviderText(const QString& providerText)
{
    // A linear scan with exact QString equality; a text that differs only in case or spacing finds
    // no entry.
    for (const auto& [english, persian] : kProviderTexts)
        if (providerText == english)
            return persian;
    return std::nullopt;
}

TranslatedResult TranslateSendResult(const QString& providerText)
{
    // For example "No Credit" returns its Persian text with KnownProviderText, while any unlisted
    // text comes back unchanged with OtherProviderText.
    if (const std::optional<QString> persian = KnownProviderText(providerText))
        return {*persian, PassEvent::KnownProviderText};
    return {providerText, PassEvent::OtherProviderText};
}

QString TranslateAndReport(CycleControl& cycle, const QString& providerText)
{
    const TranslatedResult result = TranslateSendResult(providerText);
    // The event is reported before the text is returned, so the cycle's state is already updated
    // when the caller uses the text.
    cycle.Reached(result.event);
    return result.text;
}
