// The time-out re-check: one message in state 10 per pass, settled by its checking ID.
#include "DeliveryRows.h"
#include "app/TFrmMain.h"
#include "app/TStatusBar.h"
#include <gtest/gtest.h>

namespace {
const QString kRecheckError = QStringLiteral("Error In TimeOut Server Check.");

QString Status(Gateway& g)
{
    return g.form->StatusBar1->PanelText(1);
}

// The simulator's answer to GetMessageID for one checking ID.
QJsonObject MessageIdAnswer(int checkingId, const QString& answer)
{
    return QJsonObject {{"message_ids", QJsonObject {{QString::number(checkingId), answer}}}};
}
}

TEST(TimeOutRecheck, NoTimedOutMessageMakesNoCallAndWritesNoStatus)
{
    Gateway g;
    AddLine(g, "3000");
    AddAccepted(g, 9001, g.db.now().addSecs(-60));
    g.Connect();
    g.form->SetStatusText(QStringLiteral("before"));
    g.form->CheckTimedOutMessages();
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("GetMessageID")).isEmpty());
    EXPECT_EQ(Status(g), QStringLiteral("before"));
}

// ---- what each answer writes ----------------------------------------------------------------

struct RecheckCase {
    const char* name;
    const char* answer;  // nullptr: the simulator's own answer for an unknown checking ID
    int code;  // Send_FeedBack afterwards
    QVariant refCode;  // Send_RefCode afterwards
    const char* comment;  // Comment afterwards
    int tryNo;  // TryNo afterwards (1 before)
    bool stamped;  // DeliveryDate now and DeliveryCount + 1
    bool error;  // "Error In TimeOut Server Check." in the status bar
};
void PrintTo(const RecheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecheckAnswers : public ::testing::TestWithParam<RecheckCase> { };

TEST_P(RecheckAnswers, SettleOrStampTheMessage)
{
    const RecheckCase c = GetParam();
    Gateway g;
    AddLine(g, "3000", QVariant(), QStringLiteral("owner"));
    const QDateTime now = g.db.now();
    const int id = AddTimedOut(g, now.addSecs(-600));
    if (c.answer)
        g.sim.SetScenario(MessageIdAnswer(id, QString::fromUtf8(c.answer)));
    g.Connect();
    g.form->CheckTimedOutMessages();

    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetMessageID"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject params = calls[0].value("params").toObject();
    EXPECT_EQ(params.value("CheckingMessageSentID").toString(), QString::number(id));
    EXPECT_EQ(params.value("Username").toString(), QStringLiteral("owner"));

    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), c.code);
    if (c.refCode.isValid()) {
        EXPECT_EQ(Col(g, id, "Send_RefCode").toLongLong(), c.refCode.toLongLong());
    } else {
        EXPECT_TRUE(Col(g, id, "Send_RefCode").isNull());
    }
    EXPECT_EQ(Col(g, id, "Comment").toString(), QString::fromUtf8(c.comment));
    EXPECT_EQ(Col(g, id, "typeof(Comment)").toString(), QStringLiteral("text")) << "an empty text is not NULL";
    EXPECT_EQ(Col(g, id, "TryNo").toInt(), c.tryNo);
    const bool settled = c.code != 10;
    EXPECT_EQ(Col(g, id, "SendDate").toString(), DbText(settled ? now : now.addSecs(-600)));
    if (c.stamped) {
        EXPECT_EQ(Col(g, id, "DeliveryDate").toString(), DbText(now));
        EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 1);
    } else {
        EXPECT_TRUE(Col(g, id, "DeliveryDate").isNull());
        EXPECT_TRUE(Col(g, id, "DeliveryCount").isNull());
    }
    EXPECT_EQ(Status(g), c.error ? kRecheckError : QStringLiteral("TimeOut Server Check...09121234567"));
}

INSTANTIATE_TEST_SUITE_P(Answers, RecheckAnswers,
    ::testing::Values(RecheckCase {"MessageId", "4321", 2, 4321, "", 2, false, false},
        RecheckCase {"LargestStorableId", "2147483647", 2, 2147483647, "", 2, false, false},
        // The provider never had it: due again, one more try (of three).
        RecheckCase {"WrongCheckingId", nullptr, 0, QVariant(), "Time Out Server", 2, false, false},
        RecheckCase {"EmptyAnswer", "", 10, QVariant(), "Time Out Server", 1, true, false},
        RecheckCase {"ErrorText", "Username or Password Wrong", 10, QVariant(), "Time Out Server", 1, true, false},
        RecheckCase {"DigitsAndLetters", "12ab", 10, QVariant(), "Time Out Server", 1, true, false},
        RecheckCase {"NegativeNumber", "-5", 10, QVariant(), "Time Out Server", 1, true, false},
        RecheckCase {"BeyondThirtyTwoBits", "2147483648", 10, QVariant(), "Time Out Server", 1, true, true},
        RecheckCase {
            "BeyondSixtyFourBits", "123456789012345678901234567890", 10, QVariant(), "Time Out Server", 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- messages the re-check never takes ------------------------------------------------------

struct NotListedCase {
    const char* name;
    QVariantMap changes;
};
void PrintTo(const NotListedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecheckNotListed : public ::testing::TestWithParam<NotListedCase> { };

TEST_P(RecheckNotListed, StaysInStateTenWithoutACall)
{
    Gateway g;
    AddLine(g, "3000");
    const int id = AddTimedOut(g, g.db.now().addSecs(-600), GetParam().changes);
    const QString before = RowText(g, id);
    g.Connect();
    g.form->CheckTimedOutMessages();
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("GetMessageID")).isEmpty());
    EXPECT_EQ(RowText(g, id), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecheckNotListed,
    ::testing::Values(NotListedCase {"NotADedicatedLine", {{"SMSNumber", "5555"}}},
        NotListedCase {"NoPhone", {{"Phone", QVariant()}}}, NotListedCase {"PhoneA", {{"Phone", "a"}}},
        NotListedCase {"FollowUpEnded", {{"DeliveryFlag", 0}}},
        NotListedCase {"CheckedTwoMinutesAgo", {{"DeliveryDate", "2024-05-15 09:58:00"}}},
        NotListedCase {"SentMoreThanAMonthAgo", {{"SendDate", "2024-04-10 10:00:00"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeOutRecheck, WithoutFollowUpAskedTheMessageIsSettledToo)
{
    Gateway g;
    AddLine(g, "3000");
    const int id = AddTimedOut(g, g.db.now().addSecs(-600), {{"IsNeedDelivery", 0}});
    g.sim.SetScenario(MessageIdAnswer(id, QStringLiteral("4321")));
    g.Connect();
    g.form->CheckTimedOutMessages();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, id, "Send_RefCode").toInt(), 4321);
}

TEST(TimeOutRecheck, NeverReceivedOnItsLastTryEndsInSix)
{
    struct Case {
        int tryNo, tryMax;
        int code;
        int tryNoAfter;
    };
    for (const Case& c : {Case {1, 3, 0, 2}, Case {2, 3, 6, 2}, Case {0, 1, 6, 0}, Case {3, 3, 6, 3}}) {
        SCOPED_TRACE(QStringLiteral("TryNo %1 of %2").arg(c.tryNo).arg(c.tryMax).toStdString());
        Gateway g;
        AddLine(g, "3000");
        const int id = AddTimedOut(g, g.db.now().addSecs(-600), {{"TryNo", c.tryNo}, {"TryMax", c.tryMax}});
        g.Connect();
        g.form->CheckTimedOutMessages();
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), c.code);
        EXPECT_EQ(Col(g, id, "TryNo").toInt(), c.tryNoAfter);
        EXPECT_EQ(Col(g, id, "Comment").toString(),
            c.code == 6 ? QStringLiteral("TimeOut Status") : QStringLiteral("Time Out Server"));
        EXPECT_TRUE(Col(g, id, "Send_RefCode").isNull());
    }
}

// ---- failures --------------------------------------------------------------------------------

TEST(TimeOutRecheck, ProviderFaultShowsTheErrorAndTheMessageIsTriedAgain)
{
    Gateway g(
        QJsonObject {{"operations", QJsonObject {{"GetMessageID", QJsonObject {{"fail", "fault"}, {"times", 1}}}}}});
    AddLine(g, "3000");
    const int id = AddTimedOut(g, g.db.now().addSecs(-600));
    const QString before = RowText(g, id);
    g.Connect();
    g.form->CheckTimedOutMessages();
    EXPECT_EQ(Status(g), kRecheckError);
    EXPECT_EQ(RowText(g, id), before) << "a failed call stamps nothing";

    g.form->CheckTimedOutMessages();  // the fault is used up: the simulator never had it
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2);
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 0) << "due again";
}

TEST(TimeOutRecheck, FailedWriteShowsTheErrorAndLeavesTheMessage)
{
    Gateway g;
    AddLine(g, "3000");
    const int id = AddTimedOut(g, g.db.now().addSecs(-600));
    const QString before = RowText(g, id);
    g.db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON Sms_Sms BEGIN SELECT RAISE(ABORT, 'read only'); END");
    g.Connect();
    g.form->CheckTimedOutMessages();
    EXPECT_EQ(Status(g), kRecheckError);
    EXPECT_EQ(RowText(g, id), before);
}

TEST(TimeOutRecheck, ListingFailureReachesTheCaller)
{
    Gateway g;
    AddLine(g, "3000");
    g.Connect();
    g.db.exec("DROP TABLE Sms_SmsNumber");
    EXPECT_ANY_THROW(g.form->CheckTimedOutMessages());
}

// ---- the mended fault: an unsettled message no longer blocks the older ones ---------------------

TEST(TimeOutRecheck, UnsettledMessageRestsWhileTheOthersAreSettled)
{
    Gateway g;
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    const int newer = AddTimedOut(g, now.addSecs(-300));
    const int older = AddTimedOut(g, now.addSecs(-900));
    g.sim.SetScenario(QJsonObject {
        {"message_ids", QJsonObject {{QString::number(newer), "Server Busy"}, {QString::number(older), "5555"}}}});
    g.Connect();

    g.form->CheckTimedOutMessages();  // newest first; its answer settles nothing, the older one is settled
    EXPECT_EQ(Col(g, newer, "Send_FeedBack").toInt(), 10);
    EXPECT_EQ(Col(g, newer, "DeliveryDate").toString(), DbText(now));
    EXPECT_EQ(Col(g, older, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, older, "Send_RefCode").toInt(), 5555);
    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetMessageID"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].value("params").toObject().value("CheckingMessageSentID").toString(), QString::number(newer));
    EXPECT_EQ(calls[1].value("params").toObject().value("CheckingMessageSentID").toString(), QString::number(older));

    g.db.setNow(now.addSecs(180));  // three minute boundaries: still resting
    g.form->CheckTimedOutMessages();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2);

    g.db.setNow(now.addSecs(240));
    g.form->CheckTimedOutMessages();
    ASSERT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 3);
    EXPECT_EQ(Col(g, newer, "DeliveryCount").toInt(), 2);
}

TEST(TimeOutRecheck, ABatchOfEightyNineIsSettledWithinFiveTicks)
{
    Gateway g;
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    QJsonObject ids;
    QList<int> timedOut;
    for (int i = 0; i < 89; ++i) {
        timedOut << AddTimedOut(g, now.addSecs(-60));
        ids.insert(QString::number(timedOut.last()), QString::number(8000 + i));
    }
    g.sim.SetScenario(QJsonObject {{"message_ids", ids}});
    g.Connect();
    for (int tick = 0; tick < 5; ++tick)
        g.form->CheckTimedOutMessages();
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2").toInt(), 89);
}
