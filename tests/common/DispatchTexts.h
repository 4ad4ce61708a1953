/*
 * Holds the exact texts that dispatch tests expect to see shown, stored or logged. These are the
 * dispatch's own status and comment texts and the low-credit balloon, together with each English
 * result text the provider can return paired with the Persian text that replaces it. Because they
 * are defined once as inline constants in a header, every test file shares one copy, and a change
 * to a displayed text is made in one place.
 */
#pragma once
// Texts the dispatch shows and stores, and the provider texts with their Persian comments.
#include <QString>
#include <utility>
#include <vector>

namespace DispatchTexts {
inline const QString kWrongNumber = QStringLiteral("شماره اشتباه");
// Ends in a space, so the phone follows directly, as in "ارسال به 09120000001".
inline const QString kSendingTo = QStringLiteral("ارسال به ");
inline const QString kSendError = QStringLiteral("خطا در ارسال ");
// kNoCreditText and kQuotaFullText are the same Persian texts that are paired with "No Credit" and
// "Quota Full" below.
inline const QString kNoCreditText = QStringLiteral("اعتبار شما به اتمام رسيده است");
inline const QString kQuotaFullText = QStringLiteral("محدوديت مصرف روزانه شما به اتمام رسيده است");
inline const QString kUnexpected = QStringLiteral("بروز خطاي نامشخص در سيستم ...");
inline const QString kSendCaption = QStringLiteral("ارسال");
// The two sentences of the balloon are separated by a \r\n line break.
inline const QString kCreditBalloon =
    QStringLiteral("ميزان اعتبار خط شما کافي نيست !\r\nلطفا نسبت به شارژ حساب خود اقدام نماييد");

// Every provider text and its Persian text, in the order they are compared.
inline const std::vector<std::pair<QString, QString>> kProviderTexts = {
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
