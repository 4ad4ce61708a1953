// What the re-check does with a message whose send call got no answer: the provider's answer,
// the time since the call, the message's tries and queue window, and its retry state.
#include "delivery/RecheckDecision.h"
#include <gtest/gtest.h>

namespace {
// A fixed now: every time in a case is given in seconds before or after it.
const QDateTime kNow(QDate(2024, 5, 14), QTime(10, 20, 30));
// The "never received" answer. It is matched with its case as written: the lower-case variant
// below is treated as a rest.
const QString kWrongId = QStringLiteral("Wrong CheckingMessageSentID");
constexpr qint64 kHour = 3600;
const QVariant Null;

using Write = RecheckDecision::RetryWrite;

// The defaults describe an answered call 600 seconds after the mark (past the three-minute belief
// point), try 1 of 3, no retry row, and a send time one hour ago (inside the queue window).
struct RecheckCase {
    const char* name;
    std::optional<QString> answer;  // nullopt: its wait is over, it goes unasked
    bool retryTable = true;
    qint64 markedAgo = 600;  // seconds since the batch's mark (SendDate)
    int tryNo = 1, tryMax = 3;
    int storedCalls = -1;  // -1: no retry row
    qint64 firstMarkAgo = 600;
    qint64 autoSendAgo = kHour;  // seconds since the send time (AutoSendDate)
    // expected
    RecheckKind kind = RecheckKind::Unsettled;
    // A value of -1 means the decision carries no row; otherwise it is the row's Send_FeedBack.
    int code = -1;  // the row's Send_FeedBack afterwards; -1: the row is not written
    QVariant tryNoAfter = {};
    QVariant refCode = {};
    const char* comment = "";
    Write write = Write::None;
    int callsAfter = 0;
    qint64 nextCheckIn = 0;  // seconds from now (for Save); -1: no next check
    bool sendAgainAfter = false;
};
void PrintTo(const RecheckCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RecheckCase> recheckCases()
{
    std::vector<RecheckCase> v;
    // Designated initializers (C++20) leave each field a case does not name at its default above.
    auto add = [&](RecheckCase c) { v.push_back(c); };
    // A found message ID is taken at once, however early.
    add({.name = "MessageId", .answer = "4321", .markedAgo = 5, .kind = RecheckKind::Accepted, .code = 2,
        .tryNoAfter = 2, .refCode = 4321, .write = Write::Drop});
    add({.name = "MessageIdWithoutRetryTable", .answer = "4321", .retryTable = false, .kind = RecheckKind::Accepted,
        .code = 2, .tryNoAfter = 2, .refCode = 4321});
    // 2147483647 is the largest 32-bit int. It is still accepted, with TryNo going from 0 to 1.
    add({.name = "LargestId", .answer = "2147483647", .tryNo = 0, .kind = RecheckKind::Accepted, .code = 2,
        .tryNoAfter = 1, .refCode = 2147483647, .write = Write::Drop});
    // One past the 32-bit range: the row is not written, and the message is checked again in 180
    // seconds.
    add({.name = "IdBeyond32BitsRests", .answer = "2147483648", .kind = RecheckKind::IdTooLarge, .write = Write::Save,
        .nextCheckIn = 180});
    // "Never received" is believed only three minutes after the call.
    add({.name = "WrongTooEarlyRestsUntilBelieved", .answer = kWrongId, .markedAgo = 60, .kind = RecheckKind::Rest,
        .write = Write::Save, .nextCheckIn = 120});
    // Without the retry table, an early "never received" leaves nothing to save, so nothing is
    // written.
    add({.name = "WrongTooEarlyWithoutRetryTable", .answer = kWrongId, .retryTable = false, .markedAgo = 60,
        .kind = RecheckKind::Unsettled});
    // Believed: no try is spent; the message waits, longer after each such call.
    add({.name = "FirstNeverReceivedWaitsAMinute", .answer = kWrongId, .markedAgo = 180, .kind = RecheckKind::Wait,
        .write = Write::Save, .callsAfter = 1, .nextCheckIn = 60, .sendAgainAfter = true});
    // Stored calls go from 2 to 3, and DelayAfter(3) = 300 seconds; the first mark two hours ago
    // is well inside the 24-hour limit.
    add({.name = "ThirdNeverReceivedWaitsFiveMinutes", .answer = kWrongId, .storedCalls = 2,
        .firstMarkAgo = 2 * kHour, .kind = RecheckKind::Wait, .write = Write::Save, .callsAfter = 3,
        .nextCheckIn = 300, .sendAgainAfter = true});
    // Stored calls go from 5 to 6, and DelayAfter(6) repeats the last delay of 1800 seconds.
    add({.name = "SixthNeverReceivedWaitsTheLastDelay", .answer = kWrongId, .storedCalls = 5,
        .firstMarkAgo = 3 * kHour, .kind = RecheckKind::Wait, .write = Write::Save, .callsAfter = 6,
        .nextCheckIn = 1800, .sendAgainAfter = true});
    add({.name = "NeverReceivedOnTheLastTrySpendsNoTry", .answer = kWrongId, .tryNo = 2, .kind = RecheckKind::Wait,
        .write = Write::Save, .callsAfter = 1, .nextCheckIn = 60, .sendAgainAfter = true});
    // With no answer, the test stores SendAgain = true. The row goes back to due (0) with TryNo
    // unchanged, the call count stays 1, and no next check is set.
    add({.name = "WaitOverGoesOutAgainUnasked", .answer = std::nullopt, .storedCalls = 1, .kind = RecheckKind::SendAgain,
        .code = 0, .tryNoAfter = 1, .comment = "Time Out Server", .write = Write::Save, .callsAfter = 1,
        .nextCheckIn = -1});
    // The time limit: 24 hours after the first unanswered call, or the end of the queue window.
    add({.name = "WaitOverAfterTheLimitEndsFailed", .answer = std::nullopt, .storedCalls = 9,
        .firstMarkAgo = 25 * kHour, .kind = RecheckKind::NeverReceived, .code = 6, .tryNoAfter = 1,
        .comment = "TimeOut Status", .write = Write::Drop});
    // Exactly 24 hours after the first mark already ends the message as failed (code 6).
    add({.name = "NeverReceivedAtTheLimitEndsFailed", .answer = kWrongId, .storedCalls = 9, .firstMarkAgo = 24 * kHour,
        .kind = RecheckKind::NeverReceived, .code = 6, .tryNoAfter = 1, .comment = "TimeOut Status",
        .write = Write::Drop});
    // The first mark was 24 h − 30 s ago. DelayAfter(2) = 120 seconds would end past the 24-hour
    // limit, so the message goes out again at once instead of waiting.
    add({.name = "AWaitBeyondTheLimitIsNotWaited", .answer = kWrongId, .storedCalls = 1,
        .firstMarkAgo = 24 * kHour - 30, .kind = RecheckKind::SendAgain, .code = 0, .tryNoAfter = 1,
        .comment = "Time Out Server", .write = Write::Save, .callsAfter = 2, .nextCheckIn = -1});
    // The send time was two days before now, so its window ended at midnight starting 2024-05-14,
    // before now at 10:20:30; the message ends failed.
    add({.name = "NeverReceivedAfterTheQueueWindowEndsFailed", .answer = kWrongId, .autoSendAgo = 2 * 24 * kHour,
        .kind = RecheckKind::NeverReceived, .code = 6, .tryNoAfter = 1, .comment = "TimeOut Status",
        .write = Write::Drop});
    // Without the retry table each believed "never received" spends a try.
    add({.name = "WithoutRetryTableATryIsSpent", .answer = kWrongId, .retryTable = false, .tryNo = 0,
        .kind = RecheckKind::SendAgain, .code = 0, .tryNoAfter = 1, .comment = "Time Out Server"});
    // At try 2 of 3, one more try would reach TryMax, so the message ends failed and TryNo stays
    // 2.
    add({.name = "WithoutRetryTableTheLastTryEndsFailed", .answer = kWrongId, .retryTable = false, .tryNo = 2,
        .kind = RecheckKind::NeverReceived, .code = 6, .tryNoAfter = 2, .comment = "TimeOut Status"});
    add({.name = "WithoutRetryTableAfterTheQueueWindow", .answer = kWrongId, .retryTable = false, .tryNo = 0,
        .autoSendAgo = 2 * 24 * kHour, .kind = RecheckKind::NeverReceived, .code = 6, .tryNoAfter = 0,
        .comment = "TimeOut Status"});
    // Answers that settle nothing: a rest, kept in the retry table (the row is not touched).
    add({.name = "ErrorTextRests", .answer = "Username or Password Wrong", .kind = RecheckKind::Rest,
        .write = Write::Save, .nextCheckIn = 180});
    add({.name = "EmptyAnswerRests", .answer = "", .kind = RecheckKind::Rest, .write = Write::Save, .nextCheckIn = 180});
    // Case differs from the "never received" text, so this is a rest: the call count stays 2.
    add({.name = "WrongIdOtherCaseRests", .answer = "wrong checkingmessagesentid", .storedCalls = 2,
        .kind = RecheckKind::Rest, .write = Write::Save, .callsAfter = 2, .nextCheckIn = 180});
    add({.name = "NegativeWithoutRetryTable", .answer = "-5", .retryTable = false, .kind = RecheckKind::Unsettled});
    return v;
}
}

class RecheckDecisionTable : public ::testing::TestWithParam<RecheckCase> { };

TEST_P(RecheckDecisionTable, RowAndRetryState)
{
    const RecheckCase c = GetParam();
    RecheckInput in;
    in.message.Sms_Id = 77;
    // SendDate holds the batch's mark, and AutoSendDate holds the send time that the queue window
    // is counted from.
    in.message.SendDate = kNow.addSecs(-c.markedAgo);
    in.message.AutoSendDate = kNow.addSecs(-c.autoSendAgo);
    if (c.storedCalls >= 0) {
        in.message.Retry.Stored = true;
        in.message.Retry.Calls = c.storedCalls;
        in.message.Retry.FirstMark = kNow.addSecs(-c.firstMarkAgo);
        // A stored row whose wait is over is one that goes unasked, so SendAgain mirrors a missing
        // answer.
        in.message.Retry.SendAgain = !c.answer;
    }
    in.answer = c.answer;
    // StoredTryNo and TryNo start equal, as read from the row.
    in.tries.StoredTryNo = c.tryNo;
    in.tries.TryNo = c.tryNo;
    in.tries.TryMax = c.tryMax;
    in.now = kNow;
    in.retryTable = c.retryTable;

    const RecheckDecision d = DecideRecheck(in, RetryPolicy {});
    ASSERT_EQ(d.kind, c.kind);
    ASSERT_EQ(d.row.has_value(), c.code >= 0);
    if (d.row) {
        EXPECT_EQ(d.row->Sms_Id, 77);
        EXPECT_EQ(d.row->Send_FeedBack, c.code);
        EXPECT_EQ(d.row->TryNo.toInt(), c.tryNoAfter.toInt());
        EXPECT_EQ(d.row->Send_RefCode, c.refCode);
        EXPECT_EQ(d.row->Comment, QString::fromUtf8(c.comment));
        // Even an empty comment must be an empty string, not a null one.
        EXPECT_FALSE(d.row->Comment.isNull());
        EXPECT_EQ(d.row->SendDate.toDateTime(), kNow);
    }
    ASSERT_EQ(d.retryWrite, c.write);
    // Calls, delays and marks are only checked when the retry state is saved.
    if (c.write != Write::Save)
        return;
    EXPECT_EQ(d.retry.Calls, c.callsAfter);
    EXPECT_EQ(d.retry.SendAgain, c.sendAgainAfter);
    // The first mark comes from the stored row, or is taken from the message's SendDate when no
    // row existed.
    EXPECT_EQ(d.retry.FirstMark, c.storedCalls >= 0 ? kNow.addSecs(-c.firstMarkAgo) : in.message.SendDate)
        << "the first unanswered call of the run is kept";
    if (c.nextCheckIn < 0) {
        EXPECT_FALSE(d.retry.NextCheck.isValid());
    } else {
        EXPECT_EQ(d.retry.NextCheck, kNow.addSecs(c.nextCheckIn));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecheckDecisionTable, ::testing::ValuesIn(recheckCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecheckDecision, QueueWindowEndsAtTheEndOfTheDayAfterTheSendTime)
{
    // The window ends at midnight two days after the send date: 23:59:59 and 00:00 on the 14th
    // both give 00:00 on the 16th. An invalid time gives an invalid end.
    EXPECT_EQ(QueueWindowEnd(QDateTime(QDate(2024, 5, 14), QTime(23, 59, 59))),
        QDateTime(QDate(2024, 5, 16), QTime(0, 0)));
    EXPECT_EQ(QueueWindowEnd(QDateTime(QDate(2024, 5, 14), QTime(0, 0))), QDateTime(QDate(2024, 5, 16), QTime(0, 0)));
    EXPECT_FALSE(QueueWindowEnd(QDateTime()).isValid());
}

TEST(RetryPolicy, DelaysGrowAndTheLastRepeats)
{
    const RetryPolicy p;
    QList<int> seen;
    // Calls 1 to 7 give 60, 120, 300, 600 and 1800 seconds, then 1800 again. An empty delay list
    // gives 0.
    for (int calls = 1; calls <= 7; ++calls)
        seen << p.DelayAfter(calls);
    EXPECT_EQ(seen, QList<int>({60, 120, 300, 600, 1800, 1800, 1800}));
    EXPECT_EQ(RetryPolicy {.delaysSec = {}}.DelayAfter(3), 0);
}
