// The time-out re-check: one message in state 10 per pass, settled by its checking ID.
#include "DeliveryRows.h"
#include <gtest/gtest.h>

namespace {
// The status text each check below expects whenever a re-check call or its write fails.
const QString kRecheckError = QStringLiteral("Error In TimeOut Server Check.");

// The simulator's answer to GetMessageID for one checking ID.
QJsonObject MessageIdAnswer(int checkingId, const QString& answer)
{
    // Builds a scenario in which the simulator answers GetMessageID for this one checking ID,
    // given as the message's Sms_Id in decimal, with the given text.
    return QJsonObject {{"message_ids", QJsonObject {{QString::number(checkingId), answer}}}};
}
}

// Only an accepted message is present, so the re-check finds nothing in state 10 and must neither
// call the provider nor touch the status bar.
TEST(TimeOutRecheck, NoTimedOutMessageMakesNoCallAndWritesNoStatus)
{
    EngineGateway g;
    AddLine(g, "3000");
    AddAccepted(g, 9001, g.db.now().addSecs(-60));
    g.Connect();
    // Seeds the status so that any write by the re-check would show.
    g.op.SetStatusText(QStringLiteral("before"));
    g.engine->CheckTimedOutMessages();
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("GetMessageID")).isEmpty());
    EXPECT_EQ(g.op.Status(), QStringLiteral("before"));
}

// ---- what each answer writes ----------------------------------------------------------------

struct RecheckCase {
    const char* name;
    const char* answer;  // nullptr: the simulator's own answer for an unknown checking ID
    int code;  // Send_FeedBack afterwards
    QVariant refCode;  // Send_RefCode afterwards
    const char* comment;  // Comment afterwards
    int tryNo;  // TryNo afterwards (1 before)
    qint64 nextCheckIn;  // the retry table's next check, seconds from now; -1: no retry row
    bool error;  // "Error In TimeOut Server Check." in the status bar
};
void PrintTo(const RecheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecheckAnswers : public ::testing::TestWithParam<RecheckCase> { };

// Each case marks one message timed out ten minutes ago, so a "never received" answer is already
// believed, then checks the call's parameters, the row, the retry table and the status.
TEST_P(RecheckAnswers, SettleOrRestTheMessage)
{
    const RecheckCase c = GetParam();
    EngineGateway g;
    // The line's username is "owner", so the call below shows which account the re-check asks
    // with.
    AddLine(g, "3000", QVariant(), QStringLiteral("owner"));
    const QDateTime now = g.db.now();
    const int id = AddTimedOut(g, now.addSecs(-600));
    // Snapshot of the whole row, compared later when nothing is settled.
    const QString before = RowText(g, id);
    // With no answer given, no scenario is set, and the simulator replies with its own answer for
    // an ID it never issued.
    if (c.answer)
        g.sim.SetScenario(MessageIdAnswer(id, QString::fromUtf8(c.answer)));
    g.Connect();
    g.engine->CheckTimedOutMessages();

    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetMessageID"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject params = calls[0].value("params").toObject();
    // The checking ID sent is the row's own Sms_Id.
    EXPECT_EQ(params.value("CheckingMessageSentID").toString(), QString::number(id));
    EXPECT_EQ(params.value("Username").toString(), QStringLiteral("owner"));

    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), c.code);
    // State 10 afterwards means the answer settled nothing, so every column must equal the
    // snapshot; the other columns are checked only for settled rows.
    if (c.code == 10) {
        EXPECT_EQ(RowText(g, id), before) << "nothing settled: the row is not touched";
    } else {
        if (c.refCode.isValid()) {
            EXPECT_EQ(Col(g, id, "Send_RefCode").toLongLong(), c.refCode.toLongLong());
        } else {
            EXPECT_TRUE(Col(g, id, "Send_RefCode").isNull());
        }
        EXPECT_EQ(Col(g, id, "Comment").toString(), QString::fromUtf8(c.comment));
        EXPECT_EQ(Col(g, id, "typeof(Comment)").toString(), QStringLiteral("text")) << "an empty text is not NULL";
        EXPECT_EQ(Col(g, id, "TryNo").toInt(), c.tryNo);
        // A settled row gets the current time as its SendDate.
        EXPECT_EQ(Col(g, id, "SendDate").toString(), DbText(now));
    }
    EXPECT_TRUE(Col(g, id, "DeliveryDate").isNull()) << "the re-check leaves the delivery columns alone";
    EXPECT_TRUE(Col(g, id, "DeliveryCount").isNull());
    // An absent retry row gives an invalid QVariant, which is what nextCheckIn -1 expects.
    const QVariant next = g.db.scalar("SELECT NextCheck FROM Tessaly_SmsRetry WHERE Sms_Id = ?", {id});
    if (c.nextCheckIn < 0) {
        EXPECT_FALSE(next.isValid()) << "no retry row";
    } else {
        EXPECT_EQ(next.toString(), DbText(now.addSecs(c.nextCheckIn)));
    }
    // Without an error, the status shows the re-check text followed by the message's phone.
    EXPECT_EQ(g.op.Status(), c.error ? kRecheckError : QStringLiteral("TimeOut Server Check...09121234567"));
}

// Worked cases: "4321" settles as 2 with ref 4321 and TryNo 1→2; 2147483647 is still stored, while
// 2147483648 and a 30-digit number overflow and show the error; an unknown ID is believed never
// received and waits 60 s; empty, error text, "12ab" and "-5" rest 180 s without an error.
INSTANTIATE_TEST_SUITE_P(Answers, RecheckAnswers,
    ::testing::Values(RecheckCase {"MessageId", "4321", 2, 4321, "", 2, -1, false},
        RecheckCase {"LargestStorableId", "2147483647", 2, 2147483647, "", 2, -1, false},
        // The provider never had it: no try spent; it waits a minute, then goes out again.
        RecheckCase {"WrongCheckingId", nullptr, 10, QVariant(), "Time Out Server", 1, 60, false},
        RecheckCase {"EmptyAnswer", "", 10, QVariant(), "Time Out Server", 1, 180, false},
        RecheckCase {"ErrorText", "Username or Password Wrong", 10, QVariant(), "Time Out Server", 1, 180, false},
        RecheckCase {"DigitsAndLetters", "12ab", 10, QVariant(), "Time Out Server", 1, 180, false},
        RecheckCase {"NegativeNumber", "-5", 10, QVariant(), "Time Out Server", 1, 180, false},
        RecheckCase {"BeyondThirtyTwoBits", "2147483648", 10, QVariant(), "Time Out Server", 1, 180, true},
        RecheckCase {
            "BeyondSixtyFourBits", "123456789012345678901234567890", 10, QVariant(), "Time Out Server", 1, 180, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- which messages the re-check takes --------------------------------------------------------

struct ListedCase {
    const char* name;
    // Column overrides passed to AddTimedOut for this case.
    QVariantMap changes;
    // Whether a GetMessageID call is expected.
    bool asked;
};
void PrintTo(const ListedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecheckListing : public ::testing::TestWithParam<ListedCase> { };

// Every message in state 10 is settled with the first line's account (the account the dispatch
// sends with), whatever line it names; only one older than a month, or one resting, is left.
TEST_P(RecheckListing, SettledOrLeftAlone)
{
    EngineGateway g;
    // The first line carries 4444 as its second value, the number the TheBlacklistLine case puts
    // on the message.
    AddLine(g, "3000", QStringLiteral("4444"), QStringLiteral("first"));
    AddLine(g, "5000", QVariant(), QStringLiteral("second"));
    const int id = AddTimedOut(g, g.db.now().addSecs(-600), GetParam().changes);
    // Creates the retry table here, if it does not exist yet, so the Resting case can insert its
    // row before the engine runs.
    g.db.exec("CREATE TABLE IF NOT EXISTS Tessaly_SmsRetry (Sms_Id INTEGER NOT NULL PRIMARY KEY, FirstMark TEXT, "
              "Calls INTEGER NOT NULL DEFAULT 0, NextCheck TEXT, SendAgain INTEGER NOT NULL DEFAULT 0)");
    // NextCheck one second in the future keeps this message out of the pass.
    if (GetParam().name == std::string("Resting"))
        g.db.exec("INSERT INTO Tessaly_SmsRetry (Sms_Id, Calls, NextCheck) VALUES (?, 0, ?)",
            {id, DbText(g.db.now().addSecs(1))});
    g.sim.SetScenario(MessageIdAnswer(id, QStringLiteral("4321")));
    const QString before = RowText(g, id);
    g.Connect();
    g.engine->CheckTimedOutMessages();
    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetMessageID"));
    // A message that is left alone must not be asked about, and its row must stay as it was.
    if (!GetParam().asked) {
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(RowText(g, id), before);
        return;
    }
    ASSERT_EQ(calls.size(), 1);
    // Asked with "first" whatever SMSNumber the row names, including 5000, 4444 and NULL.
    EXPECT_EQ(calls[0].value("params").toObject().value("Username").toString(), QStringLiteral("first"));
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, id, "Send_RefCode").toInt(), 4321);
}

// SendDate 2024-04-10 is 35 days before the fixture's now of 15 May 2024, past the month limit;
// every other case is asked.
INSTANTIATE_TEST_SUITE_P(Cases, RecheckListing,
    ::testing::Values(ListedCase {"OwnLine", {}, true}, ListedCase {"TheSecondLine", {{"SMSNumber", "5000"}}, true},
        ListedCase {"TheBlacklistLine", {{"SMSNumber", "4444"}}, true},
        ListedCase {"NoLine", {{"SMSNumber", QVariant()}}, true},
        ListedCase {"NoFollowUpAsked", {{"IsNeedDelivery", 0}}, true},
        ListedCase {"NoPhone", {{"Phone", QVariant()}}, true}, ListedCase {"PhoneA", {{"Phone", "a"}}, true},
        ListedCase {"FollowUpEnded", {{"DeliveryFlag", 0}}, true},
        ListedCase {"SentMoreThanAMonthAgo", {{"SendDate", "2024-04-10 10:00:00"}}, false},
        ListedCase {"Resting", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no row in the lines table there is no account to ask with, so the message stays in state
// 10.
TEST(TimeOutRecheck, WithoutAnyLineNothingIsAsked)
{
    EngineGateway g;
    const int id = AddTimedOut(g, g.db.now().addSecs(-600));
    g.Connect();
    g.engine->CheckTimedOutMessages();
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("GetMessageID")).isEmpty());
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
}

// ---- the whole way of a message the provider never received -----------------------------------

// Sent over the second line, the call lost: asked with the account that sent it (the first
// line's) the provider knows it; asked with the second line's it would not, and the message
// would go out twice.
TEST(TimeOutRecheck, AMessageOfTheSecondLineIsAskedWithTheAccountThatSentIt)
{
    // The provider takes the first SendMessage but its answer is dropped, which leaves the message
    // in state 10.
    EngineGateway g(QJsonObject {
        {"operations", QJsonObject {{"SendMessage", QJsonObject {{"fail", "drop_answer"}, {"times", 1}}}}}});
    AddLine(g, "3000", QVariant(), QStringLiteral("first"));
    AddLine(g, "5000", QVariant(), QStringLiteral("second"));
    // Queued on the second line, 5000, while the dispatch sends with the first line's account.
    const int id = g.db.insertSms({{"Phone", "09121234567"}, {"Msg", "hi"}, {"SMSNumber", "5000"}, {"Send_FeedBack", 0},
        {"TryNo", 0}, {"TryMax", 3}, {"AutoSendDate", DbText(g.db.now())}, {"IsNeedDelivery", 1}});
    g.Connect();
    g.engine->SendPendingMessages();
    ASSERT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    g.engine->CheckTimedOutMessages();
    // Settled as accepted without a second SendMessage, because the right account was asked.
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
}

// A provider that never got the call: believed three minutes after it, then no try is spent;
// the message waits 1, then 2 minutes between its tries and is delivered once the provider is
// back, with its tries as they were.
TEST(TimeOutRecheck, NeverReceivedGoesOutAgainAfterGrowingWaitsWithoutSpendingTries)
{
    EngineGateway g(
        QJsonObject {{"operations", QJsonObject {{"SendMessage", QJsonObject {{"fail", "fault"}, {"times", 2}}}}}});
    AddLine(g, "3000");
    const QDateTime start = g.db.now();
    // TryNo 2 of TryMax 3 puts the message on its last try; this shows that "never received" does
    // not spend it.
    const int id = g.db.insertSms({{"Phone", "09121234567"}, {"Msg", "hi"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 0},
        {"TryNo", 2}, {"TryMax", 3}, {"AutoSendDate", DbText(start)}, {"IsNeedDelivery", 0}});
    g.Connect();
    // One tick at start+secs: dispatch first, then the re-check, the order the assertions below
    // depend on.
    auto at = [&](qint64 secs) {
        g.db.setNow(start.addSecs(secs));
        g.engine->SendPendingMessages();
        g.engine->CheckTimedOutMessages();
    };
    auto sends = [&] { return g.sim.Requests(QStringLiteral("SendMessage")).size(); };
    at(0);  // the first call fails
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    // The mark is 60 s old, under three minutes, so the answer is asked for but not believed.
    at(60);  // "never received" not believed yet
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 1);
    at(170);  // still resting
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 1);
    at(180);  // believed: it waits a minute
    // At 180 s the second answer is believed, so the message rests 60 s, until 240.
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2);
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    at(230);
    EXPECT_EQ(sends(), 1);
    at(240);  // its wait is over: due again, unasked, and sent at the next pass (it fails again)
    // At 240 it is reset to 0 without another ask, so the dispatch at 242 sends it again.
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 0);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2);
    at(242);
    EXPECT_EQ(sends(), 2);
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    // The second belief makes Calls 2, and the wait doubles to 120 s, so the message is due at 542
    // and not at 541.
    at(242 + 180);  // believed again: now two minutes
    EXPECT_EQ(g.db.scalar("SELECT Calls FROM Tessaly_SmsRetry WHERE Sms_Id = ?", {id}).toInt(), 2);
    at(242 + 180 + 119);
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 10);
    at(242 + 180 + 120);
    at(242 + 180 + 122);  // the provider is back
    EXPECT_EQ(sends(), 3);
    // Third send at 544: accepted, and TryNo goes from 2 to 3.
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, id, "TryNo").toInt(), 3) << "only the accepted send counted a try";
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Tessaly_SmsRetry").toInt(), 0)
        << "an answered message leaves the table";
}

// A message that keeps going unanswered ends in state 6 with "TimeOut Status" once 24 hours have
// passed since the first unanswered call, or once its queue window is over.
TEST(TimeOutRecheck, NeverReceivedPastItsTimeLimitEndsInSix)
{
    struct Case {
        const char* tag;
        qint64 firstMarkAgo;  // seconds
        const char* autoSendDate;
        int code;
    };
    // now: 15 May 2024 10:00:00
    for (const Case& c : {Case {"within 24 hours", 23 * 3600, "2024-05-15 08:00:00", 10},
             Case {"24 hours after the first unanswered call", 24 * 3600, "2024-05-15 08:00:00", 6},
             Case {"the queue window ended", 3600, "2024-05-13 08:00:00", 6}}) {
        SCOPED_TRACE(c.tag);
        EngineGateway g;
        AddLine(g, "3000");
        const int id = AddTimedOut(g, g.db.now().addSecs(-600), {{"AutoSendDate", c.autoSendDate}});
        // Builds the retry row directly, with FirstMark set back and four earlier calls, instead
        // of running many ticks.
        g.db.exec("CREATE TABLE Tessaly_SmsRetry (Sms_Id INTEGER NOT NULL PRIMARY KEY, FirstMark TEXT, "
                  "Calls INTEGER NOT NULL DEFAULT 0, NextCheck TEXT, SendAgain INTEGER NOT NULL DEFAULT 0)");
        g.db.exec("INSERT INTO Tessaly_SmsRetry (Sms_Id, FirstMark, Calls) VALUES (?, ?, 4)",
            {id, DbText(g.db.now().addSecs(-c.firstMarkAgo))});
        g.Connect();
        g.engine->CheckTimedOutMessages();
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), c.code);
        if (c.code == 6) {
            EXPECT_EQ(Col(g, id, "Comment").toString(), QStringLiteral("TimeOut Status"));
        }
    }
}

// ---- failures --------------------------------------------------------------------------------

TEST(TimeOutRecheck, ProviderFaultShowsTheErrorAndTheMessageIsTriedAgain)
{
    // Only the first GetMessageID fails with a fault.
    EngineGateway g(
        QJsonObject {{"operations", QJsonObject {{"GetMessageID", QJsonObject {{"fail", "fault"}, {"times", 1}}}}}});
    AddLine(g, "3000");
    const int id = AddTimedOut(g, g.db.now().addSecs(-600));
    const QString before = RowText(g, id);
    g.Connect();
    g.engine->CheckTimedOutMessages();
    EXPECT_EQ(g.op.Status(), kRecheckError);
    // A faulted call changes no column and creates no retry row, so the message is simply asked
    // again later.
    EXPECT_EQ(RowText(g, id), before) << "a failed call writes nothing";
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Tessaly_SmsRetry").toInt(), 0);

    g.engine->CheckTimedOutMessages();  // the fault is used up: the simulator never had it
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2);
    // Its answer is the simulator's reply for an unknown ID; being believed never received, the
    // message is flagged to be sent again.
    EXPECT_EQ(g.db.scalar("SELECT SendAgain FROM Tessaly_SmsRetry WHERE Sms_Id = ?", {id}).toInt(), 1)
        << "waits for its next try";
}

TEST(TimeOutRecheck, FailedWriteShowsTheErrorAndLeavesTheMessage)
{
    EngineGateway g;
    AddLine(g, "3000");
    const int id = AddTimedOut(g, g.db.now().addSecs(-600));
    g.sim.SetScenario(MessageIdAnswer(id, QStringLiteral("4321")));
    const QString before = RowText(g, id);
    // Any UPDATE of Sms_Sms aborts, so the settling write fails after a good answer.
    g.db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON Sms_Sms BEGIN SELECT RAISE(ABORT, 'read only'); END");
    g.Connect();
    g.engine->CheckTimedOutMessages();
    EXPECT_EQ(g.op.Status(), kRecheckError);
    EXPECT_EQ(RowText(g, id), before);
}

TEST(TimeOutRecheck, ListingFailureReachesTheCaller)
{
    EngineGateway g;
    AddLine(g, "3000");
    g.Connect();
    // Dropping the lines table makes the listing query fail; the test expects that failure to be
    // thrown to the caller rather than absorbed.
    g.db.exec("DROP TABLE Sms_SmsNumber");
    EXPECT_ANY_THROW(g.engine->CheckTimedOutMessages());
}

// ---- a database that refuses the retry table: each "never received" spends a try ---------------

TEST(TimeOutRecheck, WithoutTheRetryTableNeverReceivedSpendsATry)
{
    EngineGateway g;
    AddLine(g, "3000");
    // An index of that name: the creation is refused, as for a login without rights.
    g.db.exec("CREATE INDEX Tessaly_SmsRetry ON Sms_Sms (Phone)");
    const QDateTime now = g.db.now();
    struct Case {
        int tryNo;
        qint64 markedAgo;
        int code, tryNoAfter;
    };
    QList<int> ids;
    // Worked: TryNo 1 marked 10 min ago goes back to 0 with TryNo 2, spending a try; TryNo 2
    // marked 10 min ago ends in 6 with TryNo 2; TryNo 1 marked 2 min ago is untouched.
    const std::vector<Case> cases = {{1, 600, 0, 2}, {2, 600, 6, 2}, {1, 120, 10, 1}};
    for (const Case& c : cases)
        ids << AddTimedOut(g, now.addSecs(-c.markedAgo), {{"TryNo", c.tryNo}});
    g.Connect();
    g.engine->CheckTimedOutMessages();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Col(g, ids[i], "Send_FeedBack").toInt(), cases[i].code);
        EXPECT_EQ(Col(g, ids[i], "TryNo").toInt(), cases[i].tryNoAfter);
    }
    // Two calls: only the two marks older than three minutes are asked about.
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2) << "a mark under three minutes is not asked";
}

// ---- an unsettled message rests in the retry table while the others are settled ---------------

TEST(TimeOutRecheck, UnsettledMessageRestsWhileTheOthersAreSettled)
{
    EngineGateway g;
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    // Marked 300 s and 900 s ago, so the newer row comes first in the pass.
    const int newer = AddTimedOut(g, now.addSecs(-300));
    const int older = AddTimedOut(g, now.addSecs(-900));
    g.sim.SetScenario(QJsonObject {
        {"message_ids", QJsonObject {{QString::number(newer), "Server Busy"}, {QString::number(older), "5555"}}}});
    g.Connect();

    g.engine->CheckTimedOutMessages();  // newest first; its answer settles nothing, the older one is settled
    EXPECT_EQ(Col(g, newer, "Send_FeedBack").toInt(), 10);
    EXPECT_TRUE(Col(g, newer, "DeliveryDate").isNull());
    EXPECT_EQ(Col(g, older, "Send_FeedBack").toInt(), 2);
    EXPECT_EQ(Col(g, older, "Send_RefCode").toInt(), 5555);
    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetMessageID"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].value("params").toObject().value("CheckingMessageSentID").toString(), QString::number(newer));
    EXPECT_EQ(calls[1].value("params").toObject().value("CheckingMessageSentID").toString(), QString::number(older));

    // At 179 s the newer row's NextCheck, 180 s after the first pass, has not come, so no call is
    // made.
    g.db.setNow(now.addSecs(179));  // still resting
    g.engine->CheckTimedOutMessages();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 2);

    g.db.setNow(now.addSecs(180));
    g.engine->CheckTimedOutMessages();
    ASSERT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), 3);
    // Asking again must still leave the delivery columns empty.
    EXPECT_TRUE(Col(g, newer, "DeliveryCount").isNull());
}

// 89 timed-out rows, each mapped to its own ID 8000+i; all must be in state 2 after at most five
// re-check passes.
TEST(TimeOutRecheck, ABatchOfEightyNineIsSettledWithinFiveTicks)
{
    EngineGateway g;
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
        g.engine->CheckTimedOutMessages();
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 2").toInt(), 89);
}
