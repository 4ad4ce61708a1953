// "No Credit": the credit-exhausted steps, the rest of the batch, and the end of the pass.
#include "common/DispatchFixture.h"
#include "common/DispatchTexts.h"
#include "data/TDMSmsServer.h"
#include "util/ShamsiDate.h"
#include <gtest/gtest.h>

using namespace Dispatch;
using namespace DispatchTexts;

namespace {
// Sound files the fake operator records as they play; c.sounds lists them in the order the batch's
// results played them.
const QString kOk = QStringLiteral("pMedia/SendSMSOK.wav");
const QString kFail = QStringLiteral("pMedia/SendSMSFail.wav");

// One batch of three messages that all go in one call; the lists below are indexed by the
// message's position in that batch.
struct CreditCase {
    const char* name;
    QStringList answers;  // the provider's results for the three messages of the batch
    // 2 for an accepted message, 0 for "No Credit" (left due), 1 for a wrong number; the test also
    // uses it as the index into its tryNo and comment tables.
    QList<int> feedBack;  // the rows afterwards
    // The provider's message ID as a 64-bit number for an accepted message, a null QVariant
    // otherwise.
    QList<QVariant> refCode;
    // A wrong number plays nothing, so the third case has two sounds for three messages.
    QStringList sounds;
    // Every SMS_Status value written during the pass; "1" only shows when an acceptance comes
    // before the first "No Credit", and "2" is written once however many "No Credit" answers
    // follow.
    QStringList serverStatus;
};
// Makes gtest print the case by its name in failure messages.
void PrintTo(const CreditCase& c, std::ostream* os)
{
    *os << c.name;
}
}

class CreditExhausted : public ::testing::TestWithParam<CreditCase> { };

TEST_P(CreditExhausted, RestOfTheBatchIsRecordedAndThePassEnds)
{
    const CreditCase c = GetParam();
    const QStringList phones {"09120000001", "09120000002", "09120000003"};
    QVariantMap answers;
    for (int i = 0; i < 3; ++i)
        answers[phones[i]] = c.answers[i];
    EngineGateway g(Answers(answers));
    AddLine(g);
    QList<int> ids;
    for (const QString& p : phones)
        ids << AddDue(g, p, 1, {{"TryNo", 1}});
    // Group 2 forms a second batch; since the pass must end after the first, this row has to stay
    // due and undated.
    const int nextBatch = AddDue(g, "09120000004", 2);
    Ready(g);
    // Taken before the pass so the difference afterwards counts only this pass's openings of the
    // queue list.
    const int listOpens = g.engine->Store().Statements().qrSmsList->Executions;

    g.engine->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 1) << "the pass ends after the batch";
    ASSERT_EQ(SentCalls(g).first().mobiles, phones);
    const QDateTime now = g.db.now();
    // For example the no-credit text, the Shamsi date of now and "14:05:09", joined by single
    // spaces.
    const QString noCreditComment = kNoCreditText + " " + ShamsiDateText(now) + " " + now.time().toString("HH:mm:ss");
    for (int i = 0; i < 3; ++i) {
        const SmsRow row = ReadRow(g, ids[i]);
        EXPECT_EQ(row.feedBack, c.feedBack[i]) << "message " << i + 1;
        EXPECT_EQ(row.refCode, c.refCode[i]) << "message " << i + 1;
        // Accepted: one more try, no comment; no credit: tries kept, dated comment; wrong number:
        // tries used up.
        const int tryNo[] = {1, 3, 2};
        const QString comment[] = {noCreditComment, kWrongNumber, QString()};
        // Indexed by the row's FeedBack: an accepted row (2) expects tryNo[2] = 2, a no-credit row
        // (0) keeps 1, a wrong number (1) reaches 3.
        EXPECT_EQ(row.tryNo.toInt(), tryNo[c.feedBack[i]]) << "message " << i + 1;
        EXPECT_EQ(row.comment, comment[c.feedBack[i]]) << "message " << i + 1;
        // Every row of the batch gets the send date, the ones left due included.
        EXPECT_EQ(row.sendDate.toString(), NowText(g));
    }
    EXPECT_EQ(ReadRow(g, nextBatch).feedBack, 0);
    EXPECT_TRUE(ReadRow(g, nextBatch).sendDate.isNull());

    // The credit-exhausted steps, once.
    EXPECT_TRUE(g.engine->NoCredit);
    // Credit exhaustion also marks the service as down.
    EXPECT_TRUE(g.engine->ServiceDown);
    ASSERT_FALSE(g.op.trayLooks.isEmpty());
    EXPECT_EQ(g.op.trayLooks.last(), std::make_pair(TrayLook::Yellow, true)) << "the yellow icons, cycling";
    EXPECT_EQ(g.StatusHistory(), c.serverStatus);
    // One balloon even when "No Credit" comes twice in the batch: the steps run once per pass.
    ASSERT_EQ(g.op.balloons.size(), 1);
    const FakeOperator::Balloon b = g.op.LastBalloon();
    EXPECT_EQ(b.title, QStringLiteral("Qalix SMS"));
    EXPECT_EQ(b.text, kCreditBalloon);
    EXPECT_EQ(b.icon, bitWarning);
    EXPECT_EQ(b.seconds, 10);
    EXPECT_EQ(g.op.sounds, c.sounds);

    // The end of the pass.
    EXPECT_EQ(g.engine->SendBusy, 1);
    // Ending in credit-exhausted mode stops the main timer but leaves the web check and receive
    // timers running.
    EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());
    EXPECT_TRUE(g.engine->TimerRecSms.Enabled());
    EXPECT_FALSE(g.engine->TimerMain.Enabled());
    EXPECT_EQ(g.op.progress, 3) << "the progress bar stays where it was";
    EXPECT_EQ(g.engine->Store().Statements().qrSmsList->Executions - listOpens, 1) << "the list is not reopened";
}

INSTANTIATE_TEST_SUITE_P(Batch, CreditExhausted,
    ::testing::Values(CreditCase {"AcceptedNoCreditAccepted", {"501", "No Credit", "502"}, {2, 0, 2},
                          {501LL, {}, 502LL}, {kOk, kFail, kOk}, {"1", "2"}},
        CreditCase {"NoCreditTwiceThenAccepted", {"No Credit", "No Credit", "503"}, {0, 0, 2}, {{}, {}, 503LL},
            {kFail, kFail, kOk}, {"2"}},
        CreditCase {"NoCreditThenWrongNumber", {"No Credit", "Mobile number is invalid or empty.", "No Credit"},
            {0, 1, 0}, {{}, {}, {}}, {kFail, kFail}, {"2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreditExhausted, NextPassSendsOneByOneAndTheFirstAcceptanceEndsTheMode)
{
    EngineGateway g(Answers({{"09120000001", "No Credit"}}));
    AddLine(g);
    // Group 1 holds the one message that stays due; group 2 holds two messages.
    AddDue(g, "09120000001", 1);
    for (const char* p : {"09120000002", "09120000003"})
        AddDue(g, p, 2);
    Ready(g);

    g.engine->SendPendingMessages();
    ASSERT_TRUE(g.engine->NoCredit);

    // An empty scenario lets the simulator accept every message.
    g.sim.SetScenario(QJsonObject());  // the account is charged again
    g.engine->ServiceDown = false;  // as the credit record of the next tick leaves it
    g.engine->SendPendingMessages();

    const QList<SentCall> calls = SentCalls(g);
    ASSERT_EQ(calls.size(), 4);
    // From the second call on, each call carries a single mobile, so group 2's two messages go out
    // in two calls.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(calls[i].mobiles.size(), 1) << "call " << i;
    EXPECT_FALSE(g.engine->NoCredit);
    EXPECT_EQ(g.StatusHistory().last(), QStringLiteral("1"));
    // All three messages end accepted: the one left due by the first pass and both of group 2.
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2").toInt(), 3);
}

TEST(CreditExhausted, RetryLimitLaterInTheBatchStillEndsAsNoCredit)
{
    EngineGateway g(Answers({{"09120000001", "No Credit"}}));
    AddLine(g);
    const int first = AddDue(g, "09120000001", 1);
    const int second = AddDue(g, "09120000002", 1);
    Ready(g);
    // Runs after the batch is collected and before the call, so the second row reaches its retry
    // limit without the engine's knowledge.
    g.op.whileConfirming = [&] {
        g.db.exec(QStringLiteral("UPDATE Sms_Sms SET TryNo = TryMax WHERE Sms_Id = ?"), {second});
    };

    g.engine->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 1);
    // The call's checking IDs are the row IDs in batch order.
    ASSERT_EQ(SentCalls(g).first().checking, (QList<qint64> {first, second}));
    EXPECT_EQ(ReadRow(g, first).feedBack, 0);
    // The second row has no "No Credit" answer, yet its outcome is not written: it stays at 10.
    EXPECT_EQ(ReadRow(g, second).feedBack, 10) << "after the retry limit it keeps its mark, for the re-check";
    EXPECT_TRUE(g.engine->NoCredit);
    // These are the same end values as the credit-exhausted pass of the parameterised test.
    EXPECT_EQ(g.engine->SendBusy, 1);
    EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());
    EXPECT_TRUE(g.engine->TimerRecSms.Enabled());
}
