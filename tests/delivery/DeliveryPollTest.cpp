// The delivery status poll against the embedded database and the provider simulator.
#include "DeliveryRows.h"
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const QString kChecking = QStringLiteral("کنترل وضعيت ارسال...");
const QString kFailed = QStringLiteral("خطادرکنترل وضعيت ارسال");
}

// Nothing is open here: code 3 is what SentToMobile leaves (see the answer table below), the
// second message was sent forty days ago, and the third was polled twenty seconds ago. So the pass
// sends no GetMessagesStatus call and leaves the status text it found.
TEST(DeliveryPoll, NothingOpenMakesNoCallAndWritesNoStatus)
{
    EngineGateway g;
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    AddAccepted(g, 9001, now.addSecs(-60), 3);  // final
    AddAccepted(g, 9002, now.addDays(-40), 5);  // older than a month
    const int resting = AddAccepted(g, 9003, now.addSecs(-60), 7);
    // A DeliveryDate twenty seconds back puts this open message (code 7) inside the rest time that
    // the next test shows to last more than twenty seconds.
    g.db.exec("UPDATE Sms_Sms SET DeliveryDate = ? WHERE Sms_Id = ?", {DbText(now.addSecs(-20)), resting});
    g.Connect();
    g.op.SetStatusText(QStringLiteral("before"));
    g.engine->CheckDeliveryStatus();
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("GetMessagesStatus")).isEmpty());
    EXPECT_EQ(g.op.Status(), QStringLiteral("before"));
}

TEST(DeliveryPoll, ThreeStatesAreWrittenCountedAndTheOpenOneComesBackAfterTwentySeconds)
{
    // Each ID answers one fixed state. By the answer table, SentToMobile becomes 3, Pending
    // becomes 7 and FailedToMobile becomes 4.
    EngineGateway g(DeliveryStates({{"9001", "SentToMobile"}, {"9002", "Pending"}, {"9003", "FailedToMobile"}}));
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    const int a = AddAccepted(g, 9001, now.addSecs(-60));
    const int b = AddAccepted(g, 9002, now.addSecs(-120));
    const int c = AddAccepted(g, 9003, now.addSecs(-180));
    g.Connect();
    g.engine->CheckDeliveryStatus();

    ASSERT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 1);
    // One call carries all three IDs, newest SendDate first: 9001 was sent 60 s ago, 9002 120 s
    // ago and 9003 180 s ago.
    EXPECT_EQ(PolledIds(g, 0), (QStringList {"9001", "9002", "9003"}));
    const QJsonObject params = g.sim.Requests(QStringLiteral("GetMessagesStatus"))[0].value("params").toObject();
    // The request logs in with the line's UserName, which AddLine sets to "school" by default.
    EXPECT_EQ(params.value("Username").toString(), QStringLiteral("school"));
    EXPECT_EQ(g.op.Status(), kChecking);
    const std::vector<std::pair<int, int>> expected = {{a, 3}, {b, 7}, {c, 4}};
    for (const auto& [id, code] : expected) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), code);
        EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 1);
        // Every written row gets the database's current time as DeliveryDate and a DeliveryCount
        // of 1.
        EXPECT_EQ(Col(g, id, "DeliveryDate").toString(), DbText(now));
    }

    g.db.setNow(now.addSecs(20));  // twenty seconds: still resting
    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 1);

    // At 21 seconds only 9002 (Pending, code 7) is asked for again. 9001 and 9003 now hold codes 3
    // and 4, which leave the poll.
    g.db.setNow(now.addSecs(21));
    g.engine->CheckDeliveryStatus();
    ASSERT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 2);
    EXPECT_EQ(PolledIds(g, 1), QStringList {"9002"});
    // DeliveryCount goes up by one for each poll that writes the row, so the message polled twice
    // shows 2 and the other stays at 1.
    EXPECT_EQ(Col(g, b, "DeliveryCount").toInt(), 2);
    EXPECT_EQ(Col(g, a, "DeliveryCount").toInt(), 1);
}

// ---- every answer text and the code it leaves ----------------------------------------------

struct AnswerCase {
    // Test name, the state text the simulator answers, the code the row holds before the poll and
    // the code expected after it.
    const char* name;
    const char* answer;
    int listedCode;
    int expectedCode;
    // True when the answer must end the follow-up: DeliveryFlag becomes 0 and DeliveryDesc gets
    // its fixed text. False when both stay NULL.
    bool followUpEnded;
};
// Makes gtest print a case by its name alone instead of dumping the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeliveryAnswers : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(DeliveryAnswers, WriteTheirCodeAndCountThePoll)
{
    const AnswerCase c = GetParam();
    // "Wrong messageSentID" is the simulator's own answer for an ID it does not know.
    const bool unknownId = QString::fromUtf8(c.answer) == QStringLiteral("Wrong messageSentID");
    // For the unknown ID the scenario is left empty, so the simulator gives its own wrong-ID
    // answer.
    EngineGateway g(unknownId ? QJsonObject() : DeliveryStates({{"9001", QString::fromUtf8(c.answer)}}));
    AddLine(g, "3000");  // no blacklist line
    // The message was sent an hour ago and the line has no blacklist line, so
    // BlackListMobileNumber leaves code 11 instead of re-queuing.
    const int id = AddAccepted(g, 9001, g.db.now().addSecs(-3600), c.listedCode);
    g.Connect();
    g.engine->CheckDeliveryStatus();

    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), c.expectedCode);
    EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 1);
    EXPECT_EQ(Col(g, id, "DeliveryDate").toString(), DbText(g.db.now()));
    // The poll leaves the message ID and the comment alone. Comparing toString() with QString()
    // accepts both the empty text written by AddAccepted and a NULL.
    EXPECT_EQ(Col(g, id, "Send_RefCode").toInt(), 9001);
    EXPECT_EQ(Col(g, id, "Comment").toString(), QString());
    // A wrong-ID answer keeps the listed code (5 stays 5, 2 stays 2) but closes the follow-up.
    if (c.followUpEnded) {
        EXPECT_EQ(Col(g, id, "DeliveryFlag").toInt(), 0);
        EXPECT_EQ(Col(g, id, "DeliveryDesc").toString(), QStringLiteral("گذشت زمان دليوري"));
    } else {
        EXPECT_TRUE(Col(g, id, "DeliveryFlag").isNull());
        EXPECT_TRUE(Col(g, id, "DeliveryDesc").isNull());
    }
    EXPECT_EQ(g.op.Status(), kChecking);
}

// The lambda turns each case's name into the test name. gtest allows only letters, digits and
// underscores there, so new case names must keep to those.
INSTANTIATE_TEST_SUITE_P(AllTexts, DeliveryAnswers,
    ::testing::Values(AnswerCase {"Indeterminate", "Indeterminate", 7, 2, false},
        AnswerCase {"SentToMobile", "SentToMobile", 2, 3, false},
        AnswerCase {"FailedToMobile", "FailedToMobile", 2, 4, false},
        AnswerCase {"SentToCentre", "SentToComunicationCenter", 2, 5, false},
        AnswerCase {"FailedToCentre", "FailedToComunicationCenter", 5, 6, false},
        AnswerCase {"Pending", "Pending", 2, 7, false}, AnswerCase {"NoCredit", "NoCredit", 2, 8, false},
        AnswerCase {"MobileNumberInvalid", "MobileNumberInvalid", 2, 9, false},
        AnswerCase {"BlackListWithoutLine", "BlackListMobileNumber", 2, 11, false},
        AnswerCase {"InvalidSMS", "InvalidSMS", 7, 12, false},
        AnswerCase {"WrongIdKeepsState5", "Wrong messageSentID", 5, 5, true},
        AnswerCase {"WrongIdKeepsState2", "Wrong messageSentID", 2, 2, true},
        // Outside the table: the listed code stays, so the message stays in the poll.
        AnswerCase {"UnknownTextKeepsCode", "Delivered somewhere", 7, 7, false},
        AnswerCase {"WrongCaseIsUnknown", "sentToMobile", 5, 5, false},
        AnswerCase {"EmptyAnswerKeepsCode", "", 2, 2, false},
        AnswerCase {"DigitsKeepCode", "123456789012345678901234567890", 2, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Even after a wrong-ID answer the row is polled again once the rest time is over. It keeps code 5
// and counts a second poll.
TEST(DeliveryPoll, WrongIdMessageIsPolledAgainAfterTwentySeconds)
{
    EngineGateway g;  // every ID unknown to the simulator
    AddLine(g, "3000");
    const int id = AddAccepted(g, 9001, g.db.now().addSecs(-60), 5);
    g.Connect();
    g.engine->CheckDeliveryStatus();
    g.db.setNow(g.db.now().addSecs(21));
    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 2);
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 5);
    EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 2);
}

// ---- the blacklist rule ---------------------------------------------------------------------

struct BlackListCase {
    const char* name;
    // Whether the first line has an SMSNumber_BlackList value.
    bool blackListLine;
    // Age of the message at poll time, in hours. The boundary lies between 23 (re-queued) and 25
    // (not).
    int hoursSinceSent;
    bool requeued;
};
void PrintTo(const BlackListCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeliveryBlackList : public ::testing::TestWithParam<BlackListCase> { };

// A BlackListMobileNumber answer re-queues the message on the blacklist line only when there is
// such a line and the message is less than a day old. Otherwise the answer is written as code 11
// like any other.
TEST_P(DeliveryBlackList, RequeuesOverThePublicLineWithinADay)
{
    const BlackListCase c = GetParam();
    EngineGateway g(DeliveryStates({{"9001", "BlackListMobileNumber"}}));
    // QVariant() binds NULL to SMSNumber_BlackList, which counts as no blacklist line.
    AddLine(g, "3000", c.blackListLine ? QVariant("2000999") : QVariant());
    const QDateTime now = g.db.now();
    const int id = AddAccepted(g, 9001, now.addSecs(-3600 * c.hoursSinceSent));
    g.Connect();
    g.engine->CheckDeliveryStatus();

    // The re-queue sets Send_FeedBack and TryNo back to 0, schedules the message for now and moves
    // it to the blacklist line with a fixed comment.
    if (c.requeued) {
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 0);
        EXPECT_EQ(Col(g, id, "TryNo").toInt(), 0);
        EXPECT_EQ(Col(g, id, "AutoSendDate").toString(), DbText(now));
        EXPECT_EQ(Col(g, id, "SMSNumber").toString(), QStringLiteral("2000999"));
        EXPECT_EQ(Col(g, id, "Comment").toString(), QStringLiteral("ارسال مجدد بلک ليست"));
        EXPECT_TRUE(Col(g, id, "DeliveryCount").isNull()) << "a re-queue is not counted as a poll";
        EXPECT_TRUE(Col(g, id, "DeliveryDate").isNull());
    } else {
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 11);
        EXPECT_EQ(Col(g, id, "DeliveryCount").toInt(), 1);
        EXPECT_EQ(Col(g, id, "DeliveryDate").toString(), DbText(now));
        EXPECT_EQ(Col(g, id, "SMSNumber").toString(), QStringLiteral("3000"));
        EXPECT_EQ(Col(g, id, "TryNo").toInt(), 1);
        EXPECT_EQ(Col(g, id, "Comment").toString(),
            c.blackListLine ? QStringLiteral("گذشت زمان ارسال سرخط آزاد") : QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeliveryBlackList,
    ::testing::Values(BlackListCase {"LineTwoHoursAfterSending", true, 2, true},
        BlackListCase {"LineADayLessAnHour", true, 23, true}, BlackListCase {"NoLine", false, 2, false},
        BlackListCase {"LineAfter25Hours", true, 25, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first line's blacklist column is read, so 2000999 on the second line does not cause a
// re-queue and the answer stays code 11.
TEST(DeliveryPoll, BlackListLineIsThatOfTheFirstLine)
{
    EngineGateway g(DeliveryStates({{"9001", "BlackListMobileNumber"}}));
    AddLine(g, "3000");  // first line: no blacklist line
    AddLine(g, "4000", "2000999");  // second line's blacklist line is not used
    const int id = AddAccepted(g, 9001, g.db.now().addSecs(-3600));
    g.Connect();
    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 11);
}

// ---- answers that do not cover every ID -------------------------------------------------------

TEST(DeliveryPoll, ShortAnswerLeavesTheMessagesWithoutAnAnswerUntouched)
{
    QJsonObject scenario =
        DeliveryStates({{"9001", "SentToMobile"}, {"9002", "SentToMobile"}, {"9003", "SentToMobile"}});
    QJsonObject delivery = scenario.value("delivery").toObject();
    // A result_count of 1 makes the simulator's answer cover only the first ID, 9001, as the
    // checks below confirm.
    delivery["result_count"] = 1;
    scenario["delivery"] = delivery;
    EngineGateway g(scenario);
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    const int a = AddAccepted(g, 9001, now.addSecs(-60));
    const int b = AddAccepted(g, 9002, now.addSecs(-120));
    const int c = AddAccepted(g, 9003, now.addSecs(-180));
    // Snapshots of every column, so the checks can show that the two unanswered rows are
    // untouched.
    const QString bBefore = RowText(g, b), cBefore = RowText(g, c);
    g.Connect();
    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(Col(g, a, "Send_FeedBack").toInt(), 3);
    EXPECT_EQ(RowText(g, b), bBefore);
    EXPECT_EQ(RowText(g, c), cBefore);
    EXPECT_EQ(g.op.Status(), kChecking) << "a short answer is no failure of the pass";

    // The two unanswered rows got no DeliveryDate, so no rest time holds them back: a pass two
    // seconds later asks for them again.
    g.db.setNow(now.addSecs(2));  // the next tick asks for the two again
    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(PolledIds(g, 1), (QStringList {"9002", "9003"}));
}

// ---- the provider cannot be used ----------------------------------------------------------------

struct DownCase {
    const char* name;
    const char* fail;  // failure of GetMessagesStatus; empty: the simulator is stopped
};
void PrintTo(const DownCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeliveryProviderDown : public ::testing::TestWithParam<DownCase> { };

TEST_P(DeliveryProviderDown, ShowsTheErrorAndChangesNoRow)
{
    const DownCase c = GetParam();
    const QJsonObject states = DeliveryStates({{"9001", "SentToMobile"}, {"9002", "Pending"}});
    QJsonObject scenario = states;
    // A non-empty fail names the failure the simulator applies to GetMessagesStatus. With an empty
    // one the simulator is stopped after Connect, so connecting still succeeds.
    if (*c.fail)
        scenario["operations"] = QJsonObject {{"GetMessagesStatus", QJsonObject {{"fail", c.fail}}}};
    EngineGateway g(scenario);
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    const int a = AddAccepted(g, 9001, now.addSecs(-60));
    const int b = AddAccepted(g, 9002, now.addSecs(-120), 7);
    const QString aBefore = RowText(g, a), bBefore = RowText(g, b);
    g.Connect();
    if (!*c.fail)
        g.sim.Stop();
    g.engine->CheckDeliveryStatus();

    // Every kind of failure shows only in the status text, and no row is written.
    EXPECT_EQ(g.op.Status(), kFailed);
    EXPECT_EQ(RowText(g, a), aBefore);
    EXPECT_EQ(RowText(g, b), bBefore);
    EXPECT_TRUE(g.op.messageBoxes.isEmpty()) << "no message box";
    EXPECT_TRUE(g.op.errorBoxes.isEmpty()) << "no error box";

    if (*c.fail) {  // the provider is back: the next tick polls the same messages
        // With the states restored, the retry writes the same two messages. Their DeliveryCount of
        // 1 shows that the failed pass counted nothing.
        g.sim.SetScenario(states);
        g.db.setNow(now.addSecs(2));
        g.engine->CheckDeliveryStatus();
        EXPECT_EQ(Col(g, a, "Send_FeedBack").toInt(), 3);
        EXPECT_EQ(Col(g, b, "DeliveryCount").toInt(), 1);
        EXPECT_EQ(g.op.Status(), kChecking);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeliveryProviderDown,
    ::testing::Values(DownCase {"Stopped", ""}, DownCase {"ConnectionDropped", "drop"}, DownCase {"Http500", "http500"},
        DownCase {"SoapFault", "fault"}, DownCase {"Malformed", "malformed"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the database fails in the middle of the write-back ---------------------------------------------

TEST(DeliveryPoll, DatabaseFailureOnTheFourthWriteBackKeepsTheFirstThreeAndPollsTheRestNextTick)
{
    std::vector<std::pair<QString, QString>> states;
    for (int i = 0; i < 10; ++i)
        states.push_back({QString::number(9001 + i), QStringLiteral("SentToMobile")});
    EngineGateway g(DeliveryStates(states));
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    QList<int> ids;
    for (int i = 0; i < 10; ++i)  // newest first: 9001 is listed first
        ids << AddAccepted(g, 9001 + i, now.addSecs(-60 * (i + 1)));
    QStringList before;
    for (int id : ids)
        before << RowText(g, id);
    // The trigger aborts every UPDATE of the fourth row in poll order, ids[3] (ID 9004), so the
    // write-back fails partway through.
    g.db.exec(QStringLiteral("CREATE TRIGGER fail_fourth BEFORE UPDATE ON Sms_Sms WHEN OLD.Sms_Id = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                  .arg(ids[3]));
    g.Connect();
    g.engine->CheckDeliveryStatus();

    // The pass reports failure, yet the three rows written before the abort keep their code 3 and
    // count. Each row is committed on its own, not in one transaction for the batch.
    EXPECT_EQ(g.op.Status(), kFailed);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        if (i < 3) {
            EXPECT_EQ(Col(g, ids[i], "Send_FeedBack").toInt(), 3);
            EXPECT_EQ(Col(g, ids[i], "DeliveryCount").toInt(), 1);
        } else {
            EXPECT_EQ(RowText(g, ids[i]), before[i]);
        }
    }

    // With the trigger gone, the next pass asks only for 9004 to 9010. The first three are final
    // and drop out of the poll.
    g.db.exec(QStringLiteral("DROP TRIGGER fail_fourth"));
    g.db.setNow(now.addSecs(2));
    g.engine->CheckDeliveryStatus();
    QStringList rest;
    for (int i = 3; i < 10; ++i)
        rest << QString::number(9001 + i);
    EXPECT_EQ(PolledIds(g, 1), rest);
    for (int id : ids)
        EXPECT_EQ(Col(g, id, "Send_FeedBack").toInt(), 3);
}

TEST(DeliveryPoll, TakesTheTenNewestOpenMessagesInOneCall)
{
    std::vector<std::pair<QString, QString>> states;
    for (int i = 0; i < 12; ++i)
        states.push_back({QString::number(9001 + i), QStringLiteral("Pending")});
    EngineGateway g(DeliveryStates(states));
    AddLine(g, "3000");
    const QDateTime now = g.db.now();
    for (int i = 0; i < 12; ++i)
        AddAccepted(g, 9001 + i, now.addSecs(-60 * (i + 1)), i % 2 ? 5 : 2);
    g.Connect();
    g.engine->CheckDeliveryStatus();
    ASSERT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 1);
    // One call takes at most ten IDs, the newest ten. The two oldest, 9011 and 9012, are left for
    // the next tick.
    EXPECT_EQ(PolledIds(g, 0).size(), 10);
    g.db.setNow(now.addSecs(2));
    g.engine->CheckDeliveryStatus();
    EXPECT_EQ(PolledIds(g, 1), (QStringList {"9011", "9012"}));
}

TEST(DeliveryPoll, InboxPassRunningInsideThePollLeavesItsBatchAlone)
{
    QJsonObject scenario = DeliveryStates({{"9001", "SentToMobile"}, {"9002", "BlackListMobileNumber"}});
    scenario["inbox"] = QJsonObject {{"3000", QJsonArray {QJsonObject {{"ID", 5}, {"To", "3000"}, {"Date", "d"}}}}};
    EngineGateway g(scenario);
    AddLine(g, "3000", "2000999");
    const QDateTime now = g.db.now();
    const int a = AddAccepted(g, 9001, now.addSecs(-60));
    const int b = AddAccepted(g, 9002, now.addSecs(-120));
    g.Connect();
    bool nested = false;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {  // runs when the poll lets window messages through
        nested = true;
        g.db.exec("DELETE FROM Sms_SmsNumber");  // the nested pass sees no line at all...
        g.engine->ReceiveInbox();
    });
    // The poll yields to the event loop partway through, which fires the single-shot timer above
    // and runs an inbox pass inside it.
    g.engine->CheckDeliveryStatus();
    ASSERT_TRUE(nested);
    EXPECT_EQ(Col(g, a, "Send_FeedBack").toInt(), 3);
    // ...while the poll keeps the blacklist line it read before.
    EXPECT_EQ(Col(g, b, "Send_FeedBack").toInt(), 0);
    // The re-queue still uses the line read at the start of the pass, although the nested pass
    // deleted every line.
    EXPECT_EQ(Col(g, b, "SMSNumber").toString(), QStringLiteral("2000999"));
}
