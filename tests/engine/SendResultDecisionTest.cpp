// What each provider result of a send call does to its message's row, decided without a
// window, a database or a provider.
#include "dispatch/SendResultDecision.h"
#include "common/DispatchTexts.h"
#include "dispatch/TranslateSendResult.h"
#include "util/ShamsiDate.h"
#include <gtest/gtest.h>

using namespace DispatchTexts;

namespace {
// A fixed clock, so SendDate and the dated No Credit comment can be compared exactly; its time
// part 10:20:30 is what the expected comment appends after the Shamsi date.
const QDateTime kNow(QDate(2024, 5, 14), QTime(10, 20, 30));
// Passed to SendOutcomeFor through the tries and to SendStatusTextFor; the expected status texts
// in the table are built by appending it.
const QString kPhone = QStringLiteral("09121111111");

// One table row: a provider result and what the code must make of it: the kind from
// ClassifySendResult, the row fields from SendOutcomeFor, the status text from SendStatusTextFor
// and the sound from SendSoundFor.
struct DecisionCase {
    const char* name;
    std::optional<QString> result;  // nullopt: no result for the message
    SendResultKind kind;
    // Expected Send_FeedBack. In this table Accepted rows expect 2, Unsettled rows 10, NoCredit 0,
    // and Rejected and WrongNumber rows 1.
    int feedBack;
    // Expected TryNo after the call. Accepted rows expect 2, Unsettled and NoCredit rows keep 1,
    // and Rejected and WrongNumber rows expect 3, the TryMax the test sets.
    QVariant tryNo;  // tries start at 1 of 3
    // Expected Send_RefCode. It is empty for every row that is not Accepted. For Accepted rows it
    // is the result read as a number, so "00042" gives 42.
    QVariant refCode;
    QString comment;  // "<dated>" stands for the No Credit comment with date and time
    QString status;  // null: the status panel stays as it is
    SendSound sound;
};
// Lets gtest print a failing case by its name.
void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

// A result is Accepted only when it is all digits and fits a signed 32-bit value: "2147483647" is
// accepted, while "2147483648" is Unsettled. "501 " with a trailing blank and the lowercase "no
// credit" fall through to Rejected.
std::vector<DecisionCase> decisionCases()
{
    const QString unchanged;
    return {
        {"Digits", QStringLiteral("501"), SendResultKind::Accepted, 2, 2, 501, "", unchanged, SendSound::Ok},
        {"LargestId", QStringLiteral("2147483647"), SendResultKind::Accepted, 2, 2, 2147483647, "", unchanged,
            SendSound::Ok},
        {"LeadingZeros", QStringLiteral("00042"), SendResultKind::Accepted, 2, 2, 42, "", unchanged, SendSound::Ok},
        {"IdBeyond32Bits", QStringLiteral("2147483648"), SendResultKind::Unsettled, 10, 1, {}, "Time Out Server",
            unchanged, SendSound::None},
        {"DigitsBeyond64Bits", QStringLiteral("99999999999999999999"), SendResultKind::Unsettled, 10, 1, {},
            "Time Out Server", unchanged, SendSound::None},
        {"EmptyResult", QString(""), SendResultKind::Unsettled, 10, 1, {}, "Time Out Server", unchanged,
            SendSound::None},
        {"NoResult", std::nullopt, SendResultKind::Unsettled, 10, 1, {}, "Time Out Server", unchanged, SendSound::None},
        {"NoCredit", QStringLiteral("No Credit"), SendResultKind::NoCredit, 0, 1, {}, "<dated>", unchanged,
            SendSound::Fail},
        {"NoCreditSmallLetters", QStringLiteral("no credit"), SendResultKind::Rejected, 1, 3, {}, "no credit",
            kSendError + kPhone, SendSound::Fail},
        {"MobileInvalid", QStringLiteral("Mobile number is invalid or empty."), SendResultKind::WrongNumber, 1, 3, {},
            kWrongNumber, kWrongNumber + " " + kPhone, SendSound::None},
        {"MobileEmpty", QStringLiteral("Mobile Number is Empty"), SendResultKind::WrongNumber, 1, 3, {}, kWrongNumber,
            kWrongNumber + " " + kPhone, SendSound::None},
        {"QuotaFull", QStringLiteral("Quota Full"), SendResultKind::Rejected, 1, 3, {}, kQuotaFullText,
            kSendError + kPhone, SendSound::Fail},
        {"UnforeseenText", QStringLiteral("Server busy"), SendResultKind::Rejected, 1, 3, {}, "Server busy",
            kSendError + kPhone, SendSound::Fail},
        {"DigitsWithBlank", QStringLiteral("501 "), SendResultKind::Rejected, 1, 3, {}, "501 ", kSendError + kPhone,
            SendSound::Fail},
    };
}
}

// Runs RowStatusAndSound once per DecisionCase.
class SendResultDecision : public ::testing::TestWithParam<DecisionCase> { };

TEST_P(SendResultDecision, RowStatusAndSound)
{
    const DecisionCase c = GetParam();
    const SendResultKind kind = ClassifySendResult(c.result);
    EXPECT_EQ(kind, c.kind);

    // Only a present result is translated; a nullopt result passes a null text.
    const QString translation = c.result ? TranslateSendResult(*c.result).text : QString();
    MessageTries tries;
    // StoredTryNo and TryNo both start at 1 and TryMax is 3, so the expected tryNo shows which
    // kinds keep, advance or end the count.
    tries.StoredTryNo = 1;
    tries.TryNo = 1;
    tries.TryMax = 3;
    tries.Phone = kPhone;
    // The message ID 77 must come back unchanged as Sms_Id.
    const SendOutcome row = SendOutcomeFor(kind, 77, c.result, tries, kNow, translation);

    EXPECT_EQ(row.Sms_Id, 77);
    EXPECT_EQ(row.Send_FeedBack, c.feedBack);
    EXPECT_EQ(row.TryNo.toInt(), c.tryNo.toInt());
    EXPECT_EQ(row.Send_RefCode, c.refCode);
    EXPECT_EQ(row.SendDate.toDateTime(), kNow) << "every outcome is dated with the server's time";
    // Builds the expected No Credit comment: kNoCreditText, a blank, the Shamsi date of kNow, and
    // the time.
    const QString comment =
        c.comment == QLatin1String("<dated>") ? kNoCreditText + " " + ShamsiDateText(kNow) + " 10:20:30" : c.comment;
    EXPECT_EQ(row.Comment, comment);
    EXPECT_FALSE(row.Comment.isNull()) << "an empty comment is written as empty text, not NULL";
    EXPECT_EQ(SendStatusTextFor(kind, kPhone), c.status);
    // The same null check for the status, because a null expected status ("unchanged") would
    // otherwise equal an empty one.
    EXPECT_EQ(SendStatusTextFor(kind, kPhone).isNull(), c.status.isNull());
    EXPECT_EQ(SendSoundFor(kind), c.sound);
}

INSTANTIATE_TEST_SUITE_P(Table, SendResultDecision, ::testing::ValuesIn(decisionCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendResultDecisionTries, UnsettledAndNoCreditKeepTheStoredTryCountEvenWhenNull)
{
    // A default MessageTries leaves TryNo null. The loop checks that Unsettled and NoCredit carry
    // that null through rather than writing a number.
    MessageTries tries;  // TryNo stored as NULL
    tries.TryMax = 3;
    for (SendResultKind kind : {SendResultKind::Unsettled, SendResultKind::NoCredit}) {
        // The same "No Credit" text is passed for both kinds, so only the kind decides the
        // outcome.
        const SendOutcome row = SendOutcomeFor(kind, 1, QStringLiteral("No Credit"), tries, kNow, QString());
        EXPECT_TRUE(row.TryNo.isNull()) << int(kind);
        EXPECT_TRUE(row.Send_RefCode.isNull()) << int(kind);
    }
}
