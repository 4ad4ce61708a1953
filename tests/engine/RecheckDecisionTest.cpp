// What the provider's answer to GetMessageID does to a message whose send call got no answer.
#include "delivery/RecheckDecision.h"
#include <gtest/gtest.h>

namespace {
const QDateTime kNow(QDate(2024, 5, 14), QTime(10, 20, 30));

struct RecheckCase {
    const char* name;
    QString answer;
    int tryNo, tryMax;  // before
    RecheckKind kind;
    int feedBack;  // written (Accepted, Requeued, NeverReceived)
    QVariant tryNoAfter;
    QVariant refCode;
    QString comment;
};
void PrintTo(const RecheckCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kWrongId = QStringLiteral("Wrong CheckingMessageSentID");

std::vector<RecheckCase> recheckCases()
{
    return {
        {"MessageId", "4321", 1, 3, RecheckKind::Accepted, 2, 2, 4321, ""},
        {"MessageIdOnTheLastTry", "4321", 2, 3, RecheckKind::Accepted, 2, 3, 4321, ""},
        {"LargestId", "2147483647", 0, 3, RecheckKind::Accepted, 2, 1, 2147483647, ""},
        {"IdBeyond32Bits", "2147483648", 0, 3, RecheckKind::IdTooLarge, 0, {}, {}, ""},
        {"NeverReceivedWithTriesLeft", kWrongId, 0, 3, RecheckKind::Requeued, 0, 1, {}, "Time Out Server"},
        {"NeverReceivedOneTryLeft", kWrongId, 1, 3, RecheckKind::Requeued, 0, 2, {}, "Time Out Server"},
        {"NeverReceivedOnTheLastTry", kWrongId, 2, 3, RecheckKind::NeverReceived, 6, 2, {}, "TimeOut Status"},
        {"NeverReceivedSingleTry", kWrongId, 0, 1, RecheckKind::NeverReceived, 6, 0, {}, "TimeOut Status"},
        {"WrongIdOtherCase", "wrong checkingmessagesentid", 0, 3, RecheckKind::Unsettled, 0, {}, {}, ""},
        {"EmptyAnswer", "", 0, 3, RecheckKind::Unsettled, 0, {}, {}, ""},
        {"ErrorText", "Username or Password Wrong", 0, 3, RecheckKind::Unsettled, 0, {}, {}, ""},
        {"Negative", "-5", 0, 3, RecheckKind::Unsettled, 0, {}, {}, ""},
    };
}
}

class RecheckDecisionTable : public ::testing::TestWithParam<RecheckCase> { };

TEST_P(RecheckDecisionTable, RowWritten)
{
    const RecheckCase c = GetParam();
    MessageTries tries;
    tries.StoredTryNo = c.tryNo;
    tries.TryNo = c.tryNo;
    tries.TryMax = c.tryMax;
    const RecheckDecision d = DecideRecheck(77, c.answer, tries, kNow);
    ASSERT_EQ(d.kind, c.kind);
    if (c.kind == RecheckKind::Unsettled || c.kind == RecheckKind::IdTooLarge)
        return;
    EXPECT_EQ(d.row.Sms_Id, 77);
    EXPECT_EQ(d.row.Send_FeedBack, c.feedBack);
    EXPECT_EQ(d.row.TryNo.toInt(), c.tryNoAfter.toInt());
    EXPECT_EQ(d.row.Send_RefCode, c.refCode);
    EXPECT_EQ(d.row.Comment, c.comment);
    EXPECT_FALSE(d.row.Comment.isNull());
    EXPECT_EQ(d.row.SendDate.toDateTime(), kNow);
}

INSTANTIATE_TEST_SUITE_P(Table, RecheckDecisionTable, ::testing::ValuesIn(recheckCases()),
    [](const auto& info) { return std::string(info.param.name); });
