// What each provider result (or a call without an answer) writes to a message's row, shows
// and plays.
#include "common/DispatchFixture.h"
#include "common/DispatchTexts.h"
#include <gtest/gtest.h>

using namespace Dispatch;
using namespace DispatchTexts;

namespace {
// The phone number of the single message every parameterised case sends.
const QString P = QStringLiteral("09121111111");
const QString kOk = QStringLiteral("pMedia/SendSMSOK.wav");
const QString kFail = QStringLiteral("pMedia/SendSMSFail.wav");
// The comment, and the status text, written when a call brings no usable result.
const QString kTimeOut = QStringLiteral("Time Out Server");

struct ResultCase {
    const char* name;
    QJsonObject scenario;
    // 2 accepted, 1 refused by the provider, 10 still marked and left to be settled later.
    int feedBack;
    QVariant refCode;
    int tryNo;  // the row starts with TryNo 1 of TryMax 3
    QString comment;
    // The last text on the operator's status line.
    QString status;
    QStringList sounds;
    bool serviceDown;  // afterwards; the pass starts with it clear
    bool noCredit;  // afterwards; the pass starts in credit-exhausted mode
    // SMS_Status values written during the pass; only an acceptance writes one ("1") in these
    // cases.
    QStringList serverStatus;
};
void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}

// A scenario in which the simulator answers P with the given result text.
QJsonObject answer(const QString& result)
{
    return Answers({{P, result}});
}

std::vector<ResultCase> resultCases()
{
    // Status text for an accepted message or a result that is kept for the re-check; a refusal
    // with a known or unforeseen text shows the send-error text instead.
    const QString sending = kSendingTo + P;
    const QString failed = kSendError + P;
    // 2147483647 still fits in 32 bits and is kept as the ID; one more, 2147483648, does not and
    // leaves the row marked 10. Wrong numbers use up the tries (3) and play nothing; failed calls
    // keep TryNo at 1; only acceptances clear NoCredit.
    return {
        {"Digits", answer("accept"), 2, 1000LL, 2, "", sending, {kOk}, false, false, {"1"}},
        {"LargestMessageId", answer("2147483647"), 2, 2147483647LL, 2, "", sending, {kOk}, false, false, {"1"}},
        {"MobileInvalid", answer("Mobile number is invalid or empty."), 1, {}, 3, kWrongNumber, kWrongNumber + " " + P,
            {}, false, true, {}},
        {"MobileEmpty", answer("Mobile Number is Empty"), 1, {}, 3, kWrongNumber, kWrongNumber + " " + P, {}, false,
            true, {}},
        {"QuotaFull", answer("Quota Full"), 1, {}, 3, kQuotaFullText, failed, {kFail}, true, true, {}},
        {"SendSuccessfullyText", answer("Send Successfully"), 1, {}, 3, kProviderTexts[0].second, failed, {kFail}, true,
            true, {}},
        {"UnforeseenText", answer("Server busy"), 1, {}, 3, "Server busy", failed, {kFail}, false, true, {}},
        {"CallDropped", FailingSend("drop"), 10, {}, 1, kTimeOut, kTimeOut, {}, false, true, {}},
        {"CallFault", FailingSend("fault"), 10, {}, 1, kTimeOut, kTimeOut, {}, false, true, {}},
        {"CallHttp500", FailingSend("http500"), 10, {}, 1, kTimeOut, kTimeOut, {}, false, true, {}},
        {"CallMalformed", FailingSend("malformed"), 10, {}, 1, kTimeOut, kTimeOut, {}, false, true, {}},
        // Results that cannot be recorded as a message ID, and a missing result: the provider may
        // have taken the message, so it is settled later by its checking ID, not sent again.
        {"EmptyResult", answer(""), 10, {}, 1, kTimeOut, sending, {}, false, true, {}},
        {"IdBeyond32Bits", answer("2147483648"), 10, {}, 1, kTimeOut, sending, {}, false, true, {}},
        {"NoResult", QJsonObject {{"send", QJsonObject {{"result_count", 0}}}}, 10, {}, 1, kTimeOut, sending, {}, false,
            true, {}},
    };
}
}

class ResultHandling : public ::testing::TestWithParam<ResultCase> { };

TEST_P(ResultHandling, RowStatusSoundAndFlags)
{
    const ResultCase c = GetParam();
    EngineGateway g(c.scenario);
    AddLine(g);
    // Group left null; the comment "before" is there so every case shows that its own text
    // replaces it.
    const int id = AddDue(g, P, QVariant(), {{"TryNo", 1}, {"Comment", "before"}});
    Ready(g);
    // Set so each case shows whether its result clears the credit-exhausted mode: only the
    // acceptances do.
    g.engine->NoCredit = true;

    g.engine->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 1);
    const SmsRow row = ReadRow(g, id);
    EXPECT_EQ(row.feedBack, c.feedBack);
    EXPECT_EQ(row.refCode, c.refCode);
    EXPECT_EQ(row.tryNo.toInt(), c.tryNo);
    EXPECT_EQ(row.comment, c.comment);
    EXPECT_FALSE(row.commentIsNull) << "every answer writes a text, an empty one included";
    EXPECT_EQ(row.sendDate.toString(), NowText(g));
    EXPECT_EQ(g.op.Status(), c.status);
    EXPECT_EQ(g.op.sounds, c.sounds);
    EXPECT_EQ(g.engine->ServiceDown, c.serviceDown);
    EXPECT_EQ(g.engine->NoCredit, c.noCredit);
    EXPECT_EQ(g.StatusHistory(), c.serverStatus);
    EXPECT_EQ(g.engine->SendBusy, 0) << "the pass reached the end of the list";
}

INSTANTIATE_TEST_SUITE_P(Results, ResultHandling, ::testing::ValuesIn(resultCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultHandling, FailedCallMarksTheWholeBatchAndThePassGoesOn)
{
    QJsonObject scenario = FailingSend("drop");
    // Limits the dropped call to the first SendMessage, so the second batch's call gets the
    // default acceptance.
    scenario["operations"] = QJsonObject {{"SendMessage", QJsonObject {{"fail", "drop"}, {"times", 1}}}};
    EngineGateway g(scenario);
    AddLine(g);
    const QList<int> first {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1), AddDue(g, "09120000003", 1)};
    const int second = AddDue(g, "09120000004", 2);
    Ready(g);

    g.engine->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 2);
    for (int id : first) {
        const SmsRow row = ReadRow(g, id);
        EXPECT_EQ(row.feedBack, 10);
        EXPECT_TRUE(row.refCode.isNull());
        EXPECT_EQ(row.comment, kTimeOut);
        EXPECT_EQ(row.tryNo.toInt(), 0) << "a call without an answer counts no try";
        EXPECT_EQ(row.sendDate.toString(), NowText(g)) << "within the time-out re-check's window";
    }
    EXPECT_EQ(ReadRow(g, second).feedBack, 2);
    // The second batch's call gets 1000 as its message ID.
    EXPECT_EQ(ReadRow(g, second).refCode, QVariant(1000LL));
}

TEST(ResultHandling, MessagesWithoutAResultAreSettledByCheckingId)
{
    // The provider answers one result for a batch of three messages.
    EngineGateway g(QJsonObject {{"send", QJsonObject {{"result_count", 1}}}});
    AddLine(g);
    const QList<int> ids {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1), AddDue(g, "09120000003", 1)};
    Ready(g);

    g.engine->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 1);
    // Results pair with messages in the call's checking-ID order, so only the first of that order
    // is accepted.
    const QList<qint64> order = SentCalls(g).first().checking;
    for (int k = 0; k < order.size(); ++k) {
        const SmsRow row = ReadRow(g, int(order[k]));
        EXPECT_EQ(row.feedBack, k == 0 ? 2 : 10) << "position " << k;
        EXPECT_EQ(row.comment, k == 0 ? QString() : kTimeOut);
        EXPECT_EQ(row.tryNo.toInt(), k == 0 ? 1 : 0);
    }
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 0").toInt(), 0)
        << "nothing stays due to be paid for twice";
}

TEST(ResultHandling, ARefusedMarkSendsNothingOfTheBatch)
{
    EngineGateway g;
    AddLine(g);
    const int refused = AddDue(g, "09120000001", 1);
    const int next = AddDue(g, "09120000002", 1);
    // The trigger matches only the first row, yet the second row's mark is undone too and no call
    // is made.
    g.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN OLD.Sms_Id = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(refused));
    Ready(g);

    g.engine->SendPendingMessages();

    EXPECT_TRUE(SentCalls(g).isEmpty());
    for (int id : {refused, next}) {
        const SmsRow kept = ReadRow(g, id);
        EXPECT_EQ(kept.feedBack, 0) << "the batch's marks are one transaction";
        EXPECT_EQ(kept.tryNo.toInt(), 0);
        EXPECT_TRUE(kept.sendDate.isNull());
    }
    EXPECT_EQ(g.engine->SendBusy, 0);
    EXPECT_EQ(g.op.LastBalloon().text, kUnexpected);
}

TEST(ResultHandling, QuotaFullStopsFurtherPassesButNotTheCurrentOne)
{
    EngineGateway g(Answers({{"09120000001", "Quota Full"}}));
    AddLine(g);
    AddDue(g, "09120000001", 1);
    // Group 2: a second batch that still goes out after the quota answer.
    const int later = AddDue(g, "09120000002", 2);
    Ready(g);

    g.engine->SendPendingMessages();
    EXPECT_TRUE(g.engine->ServiceDown);
    EXPECT_EQ(SentCalls(g).size(), 2) << "the current pass goes on with its remaining batches";
    EXPECT_EQ(ReadRow(g, later).feedBack, 2);

    AddDue(g, "09120000003", 3);
    // A main tick starts no pass while ServiceDown is set.
    g.engine->TimerMainTimer();
    EXPECT_EQ(SentCalls(g).size(), 2) << "no pass while the provider is marked down";
}
