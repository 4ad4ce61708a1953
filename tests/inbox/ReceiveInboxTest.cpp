// The inbox poll against the embedded database (demo Sms_AnalyzSMS) and the provider simulator.
#include "InboxRows.h"
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The status prefix of a receiving pass. Tests expect it bare when nothing came, or followed by a
// sender number.
const QString kReceiving = QStringLiteral("دريافت پيام ");
// The balloon text and the status text that ExpectFailedPass requires of every failed pass.
const QString kErrorBalloon = QStringLiteral("خطا در سرويس دريافت پيام كوتاه ");
const QString kErrorStatus = QStringLiteral("خطا در دريافت");

// The pass failed the way every failure ends it.
void ExpectFailedPass(EngineGateway& g)
{
    // An ASSERT in a helper returns only from the helper; the test that called it keeps running.
    ASSERT_FALSE(g.op.balloons.isEmpty());
    const FakeOperator::Balloon b = g.op.LastBalloon();
    EXPECT_EQ(b.title, QStringLiteral("Qalix SMS"));
    EXPECT_EQ(b.text, kErrorBalloon);
    EXPECT_EQ(b.icon, bitError);
    EXPECT_EQ(b.seconds, 10);
    EXPECT_EQ(g.op.Status(), kErrorStatus);
    // Even a failed pass must leave the connection check timer on.
    EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());
}
}

TEST(ReceiveInbox, FirstPollAsksFromZeroAndCreatesTheResumePoint)
{
    EngineGateway g(InboxScenario({{"3000", Waiting("3000", 11, 13)}}));
    AddLine(g, "3000");
    g.Connect();
    // With no resume row for the line, the first request asks from ID "0".
    ASSERT_EQ(ConfigRows(g, "3000"), 0);
    g.engine->ReceiveInbox();

    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("List"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject p = calls[0].value("params").toObject();
    EXPECT_EQ(p.value("Username").toString(), QStringLiteral("school"));
    EXPECT_EQ(p.value("To").toString(), QStringLiteral("3000"));
    EXPECT_EQ(p.value("ID").toString(), QStringLiteral("0"));
    // 100 is the page size; the 250-message backlog test shows it taken as 100, 100 and 50.
    EXPECT_EQ(p.value("Count").toString(), QStringLiteral("100"));
    EXPECT_EQ(ConfigRows(g, "3000"), 1);
    // One resume row is created, holding the last handed ID, 13.
    EXPECT_EQ(g.Config("3000"), QStringLiteral("13"));
    EXPECT_EQ(HandedIds(g), Range(11, 13));
    // The status ends with the sender of the messages handled, here the default sender every
    // message of Waiting has.
    EXPECT_EQ(g.op.Status(), kReceiving + QStringLiteral("09121110000"));
    // The progress maximum and the final position both equal the 3 messages handled.
    EXPECT_EQ(g.op.progressMax, 3);
    EXPECT_EQ(g.op.progress, 3);
    EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());
    EXPECT_TRUE(g.op.balloons.isEmpty());
}

TEST(ReceiveInbox, EmptyAnswerWritesNothingAndPlaysNothing)
{
    // Without a scenario the simulator lists nothing for the line.
    EngineGateway g;
    AddLine(g, "3000");
    g.Connect();
    g.engine->SoundReceived = QStringLiteral("pMedia/RecSMS.wav");
    g.engine->ReceiveInbox();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("List")).size(), 1);
    // An empty answer creates no resume row.
    EXPECT_EQ(ConfigRows(g, "3000"), 0);
    // No sound plays, even though a received sound is set.
    EXPECT_TRUE(g.op.sounds.isEmpty());
    EXPECT_EQ(g.op.progressMax, 0);
    // With no message, the status is the bare prefix.
    EXPECT_EQ(g.op.Status(), kReceiving);
}

TEST(ReceiveInbox, ExactValuesReachSmsAnalyzSMS)
{
    QJsonArray line;
    // A Shamsi date and an ISO date both reach the row as given, with no conversion.
    line.append(QJsonObject {{"ID", 41}, {"From", "09351234567"}, {"To", "3000"}, {"Date", "1403/02/26 10:15:07"},
        {"Body", QStringLiteral("سلام، فردا غايب است")}, {"CharCount", 19}, {"IsUnicode", true}});
    line.append(QJsonObject {{"ID", 42}, {"From", "+989121234567"}, {"To", "3000"}, {"Date", "2024-05-15T10:16:00"},
        {"Body", "Hello"}, {"CharCount", 70}, {"IsUnicode", false}});
    EngineGateway g(InboxScenario({{"3000", line}}));
    AddLine(g, "3000");
    g.Connect();
    g.engine->ReceiveInbox();

    QSqlQuery q(g.db.db());
    q.exec("SELECT Msg, RecTime, Phone, SMSNumber, Web_ID, CharCount, UnicodeMsg, RecKind FROM Sms_Received "
           "ORDER BY Received_Id");
    // IsUnicode becomes UnicodeMsg "1" or "0", and RecKind is 1 for both messages.
    const QList<QStringList> expected = {
        {QStringLiteral("سلام، فردا غايب است"), "1403/02/26 10:15:07", "09351234567", "3000", "41", "19", "1", "1"},
        {"Hello", "2024-05-15T10:16:00", "+989121234567", "3000", "42", "70", "0", "1"},
    };
    for (const QStringList& row : expected) {
        ASSERT_TRUE(q.next());
        QStringList got;
        for (int i = 0; i < 8; ++i)
            got << q.value(i).toString();
        EXPECT_EQ(got, row);
    }
    // Exactly the two listed messages were stored.
    EXPECT_FALSE(q.next());
}

TEST(ReceiveInbox, BacklogOf250IsTakenAsHundredHundredFifty)
{
    EngineGateway g(InboxScenario({{"3000", Waiting("3000", 1, 250)}}));
    AddLine(g, "3000");
    g.Connect();
    // The fourth pass asks from 250, gets nothing, and changes neither the count nor the resume
    // point.
    const QList<int> handedAfter = {100, 200, 250, 250};
    const QStringList resume = {"100", "200", "250", "250"};
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(pass);
        g.engine->ReceiveInbox();
        EXPECT_EQ(HandedIds(g).size(), handedAfter[pass]);
        EXPECT_EQ(g.Config("3000"), resume[pass]);
    }
    // Each request asks from the resume point the previous pass stored.
    EXPECT_EQ(AskedFrom(g), (QStringList {"3000:0", "3000:100", "3000:200", "3000:250"}));
    EXPECT_EQ(HandedIds(g), Range(1, 250));
    // The resume row is updated in place, never inserted a second time.
    EXPECT_EQ(ConfigRows(g, "3000"), 1);
}

TEST(ReceiveInbox, LastElementsIdIsStoredEvenWhenNotTheLargest)
{
    QJsonArray line {Received(10, "3000"), Received(30, "3000"), Received(20, "3000")};
    EngineGateway g(InboxScenario({{"3000", line}}));
    AddLine(g, "3000");
    g.Connect();
    g.engine->ReceiveInbox();
    EXPECT_EQ(HandedIds(g), (QList<int> {10, 30, 20}));
    // The stored resume point is 20, the ID of the last element in the list, not the largest ID
    // 30; the next request asks from 20.
    EXPECT_EQ(g.Config("3000"), QStringLiteral("20"));
    g.engine->ReceiveInbox();
    EXPECT_EQ(AskedFrom(g).last(), QStringLiteral("3000:20"));
}

TEST(ReceiveInbox, TwoLinesEachWithItsOwnResumePointAndSound)
{
    EngineGateway g(InboxScenario({{"3000", Waiting("3000", 1, 3)}, {"4000", Waiting("4000", 501, 502)}}));
    AddLine(g, "3000", "first");
    AddLine(g, "4000", "second");
    g.db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES ('4000', '500')");
    g.Connect();
    g.engine->SoundReceived = QStringLiteral("pMedia/RecSMS.wav");
    g.engine->ReceiveInbox();

    EXPECT_EQ(AskedFrom(g), (QStringList {"3000:0", "4000:500"}));
    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("List"));
    // Each line's request uses that line's own UserName.
    EXPECT_EQ(calls[1].value("params").toObject().value("Username").toString(), QStringLiteral("second"));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("3"));
    EXPECT_EQ(g.Config("4000"), QStringLiteral("502"));
    EXPECT_EQ(HandedIds(g), (QList<int> {1, 2, 3, 501, 502}));
    // A sound plays for each line that received messages.
    EXPECT_EQ(g.op.sounds.size(), 2) << "once after each line's batch";
}

TEST(ReceiveInbox, ProcedureGetsTheMessagesOwnToWhileTheResumePointIsTheLines)
{
    QJsonArray line {Received(7, "3000"), Received(8, "98300012345")};
    EngineGateway g(InboxScenario({{"3000", line}}));
    AddLine(g, "3000");
    g.Connect();
    g.engine->ReceiveInbox();
    QSqlQuery q(g.db.db());
    q.exec("SELECT SMSNumber FROM Sms_Received ORDER BY Received_Id");
    QStringList to;
    while (q.next())
        to << q.value(0).toString();
    EXPECT_EQ(to, (QStringList {"3000", "98300012345"}));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("8"));
    EXPECT_EQ(ConfigRows(g, "98300012345"), 0);
}

TEST(ReceiveInbox, ProcedureFailingOnTheThirdOfTenKeepsTheResumePointAndAllTenComeAgain)
{
    EngineGateway g(InboxScenario({{"3000", Waiting("3000", 1, 10)}}));
    AddLine(g, "3000");
    // The resume row exists at 0, so the pass updates rather than creates it.
    g.db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES ('3000', '0')");
    // The trigger aborts the insert of Web_ID 3, making the hand-over fail on the third of ten
    // messages.
    g.db.exec("CREATE TRIGGER refuse_third BEFORE INSERT ON Sms_Received WHEN NEW.Web_ID = 3 "
              "BEGIN SELECT RAISE(ABORT, 'cannot analyse'); END");
    g.Connect();
    g.engine->ReceiveInbox();
    ExpectFailedPass(g);
    // IDs 1 and 2 were already stored before the failure, yet the resume point stays at 0, so the
    // failed pass moves nothing forward.
    EXPECT_EQ(HandedIds(g), (QList<int> {1, 2}));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("0"));

    g.db.exec("DROP TRIGGER refuse_third");
    g.engine->ReceiveInbox();
    // The second pass asks from 0 again.
    EXPECT_EQ(AskedFrom(g), (QStringList {"3000:0", "3000:0"}));
    // All ten come again, so 1 and 2 are handed a second time.
    EXPECT_EQ(HandedIds(g), QList<int>({1, 2}) + Range(1, 10));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("10"));
}

TEST(ReceiveInbox, NoLineShowsTheInformationOnEveryPassWithoutACall)
{
    EngineGateway g;
    g.Connect();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        g.engine->ReceiveInbox();
        // The information balloon comes on every pass, not only the first.
        ASSERT_EQ(g.op.balloons.size(), pass + 1);
        const FakeOperator::Balloon b = g.op.LastBalloon();
        EXPECT_EQ(b.title, QStringLiteral("Qalix SMS"));
        EXPECT_EQ(b.text, QStringLiteral("کاربر گرامي\r\nخط اختصاصي خود را در نرم افزار وارد نماييد"));
        EXPECT_EQ(b.icon, bitInfo);
        EXPECT_EQ(b.seconds, 10);
        EXPECT_EQ(g.op.Status(), QStringLiteral("عدم شناسايي خط اختصاصي"));
        EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());
    }
    // Without a line, no List request is ever made.
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("List")).isEmpty());
}

TEST(ReceiveInbox, ProviderFaultKeepsTheResumePoint)
{
    // The operations entry makes List fail with a fault once; the next List succeeds.
    EngineGateway g(QJsonObject {{"inbox", QJsonObject {{"3000", Waiting("3000", 6, 8)}}},
        {"operations", QJsonObject {{"List", QJsonObject {{"fail", "fault"}, {"times", 1}}}}}});
    AddLine(g, "3000");
    // A resume point of 5, so the provider lists 6 to 8.
    g.db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES ('3000', '5')");
    g.Connect();
    g.engine->ReceiveInbox();
    ExpectFailedPass(g);
    EXPECT_EQ(g.Config("3000"), QStringLiteral("5"));
    g.engine->ReceiveInbox();
    // The retried pass hands exactly the three messages the faulted pass missed.
    EXPECT_EQ(HandedIds(g), Range(6, 8));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("8"));
}

// ---- a stored resume point that is not a number ------------------------------------------------

class InboxBadResumePoint : public ::testing::TestWithParam<const char*> { };

TEST_P(InboxBadResumePoint, FailsEveryPassWithTheErrorBalloonAndLosesNothing)
{
    EngineGateway g(InboxScenario({{"3000", Waiting("3000", 1, 3)}}));
    AddLine(g, "3000");
    // Each value stored as the resume point cannot be read as an ID.
    const QString stored = QString::fromUtf8(GetParam());
    g.db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES ('3000', ?)", {stored});
    g.Connect();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        g.engine->ReceiveInbox();
        ExpectFailedPass(g);
        // One new error balloon on each pass.
        EXPECT_EQ(g.op.balloons.size(), pass + 1);
    }
    // No List request is made with an unreadable resume point, so nothing is fetched or handed.
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("List")).isEmpty());
    EXPECT_TRUE(HandedIds(g).isEmpty());
    // The bad value is left as it was stored.
    EXPECT_EQ(g.Config("3000"), stored);

    g.db.exec("UPDATE Str_Config SET xDescription = '1' WHERE xValue = '3000'");  // corrected
    g.engine->ReceiveInbox();
    // The provider lists only IDs after the one asked from, so asking from 1 gives 2 and 3.
    EXPECT_EQ(HandedIds(g), Range(2, 3));
}

// The values cover letters, empty text, trailing letters, a fraction, a number beyond 32 bits and
// digits outside ASCII. Cases are named by index because such values cannot form gtest names.
INSTANTIATE_TEST_SUITE_P(Values, InboxBadResumePoint, ::testing::Values("abc", "", "12x", "1.5", "99999999999", "۱۲"),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- malformed messages from the provider --------------------------------------------------------

TEST(ReceiveInbox, MessagesWithMissingTextFieldsAreHandedOver)
{
    // The first record lacks To, From and Body. The second lacks From and Body and has the date
    // "x".
    QJsonArray line {QJsonObject {{"ID", 1}, {"Date", ""}}, QJsonObject {{"ID", 2}, {"To", "3000"}, {"Date", "x"}}};
    EngineGateway g(InboxScenario({{"3000", line}}));
    AddLine(g, "3000");
    g.Connect();
    g.engine->ReceiveInbox();
    EXPECT_EQ(HandedIds(g), (QList<int> {1, 2}));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("2"));
    // Both stored rows have an empty or null Msg and Phone.
    EXPECT_EQ(
        g.db.scalar("SELECT COUNT(*) FROM Sms_Received WHERE IFNULL(Msg, '') = '' AND IFNULL(Phone, '') = ''").toInt(),
        2);
    // Missing text fields are no failure, so no balloon is shown.
    EXPECT_TRUE(g.op.balloons.isEmpty());
}

// field names the JSON key to spoil, and value is the string written in its place.
struct MalformedCase {
    const char* name;
    const char* field;
    const char* value;
};
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class InboxMalformedNumber : public ::testing::TestWithParam<MalformedCase> { };

// A listed record that cannot be read is left out and told once; every readable record of the
// list reaches the procedure, and the resume point is the last readable ID.
TEST_P(InboxMalformedNumber, OnlyTheUnreadableRecordIsLeftOut)
{
    const MalformedCase c = GetParam();
    struct Where {
        int badIndex;  // of 21, 22, 23
        QList<int> handed;
        const char* resume;
    };
    for (const Where& w : {Where {1, {1, 2, 21, 23}, "23"}, Where {2, {1, 2, 21, 22}, "22"}}) {
        SCOPED_TRACE(w.badIndex);
        QJsonArray list = Waiting("4000", 21, 23);
        QJsonObject bad = list[w.badIndex].toObject();
        // Written as a JSON string, replacing the number Waiting put there.
        bad[c.field] = QString::fromUtf8(c.value);
        list[w.badIndex] = bad;
        EngineGateway g(InboxScenario({{"3000", Waiting("3000", 1, 2)}, {"4000", list}}));
        AddLine(g, "3000");
        AddLine(g, "4000");
        g.db.exec("INSERT INTO Str_Config (xValue, xDescription) VALUES ('4000', '20')");
        g.Connect();
        const QString told = QStringLiteral("پيام دريافتي نامعتبر (خط 4000)");

        g.engine->ReceiveInbox();
        EXPECT_EQ(HandedIds(g), w.handed);
        EXPECT_EQ(g.Config("3000"), QStringLiteral("2"));
        EXPECT_EQ(g.Config("4000"), QString::fromLatin1(w.resume));
        EXPECT_NE(g.op.Status(), kErrorStatus);
        // The notice is asserted only when the bad record is the last one on the last line.
        if (w.badIndex == 2) {
            EXPECT_EQ(g.op.Status(), told);
        }

        // The provider lists what is after the resume point again: nothing new is handed, and
        // a record told of before is not told again.
        g.engine->ReceiveInbox();
        // When the resume point is 22, record 23 is listed again; it is neither handed nor told
        // again.
        EXPECT_EQ(HandedIds(g), w.handed);
        EXPECT_EQ(g.Config("4000"), QString::fromLatin1(w.resume));
        EXPECT_NE(g.op.Status(), told);
        EXPECT_NE(g.op.Status(), kErrorStatus);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, InboxMalformedNumber,
    ::testing::Values(MalformedCase {"IdLetters", "ID", "abc"}, MalformedCase {"IdBeyond32Bits", "ID", "4294967296"},
        MalformedCase {"CharCountLetters", "CharCount", "twelve"},
        MalformedCase {"CharCountFraction", "CharCount", "1.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what runs while the pass lets window messages through -----------------------------------------

TEST(ReceiveInbox, ConnectionCheckIsOffDuringThePassAndANestedMenuQueryDoesNotMoveTheWalk)
{
    EngineGateway g(InboxScenario({{"3000", Waiting("3000", 1, 2)}, {"4000", Waiting("4000", 7, 7)}}));
    AddLine(g, "3000");
    AddLine(g, "4000");
    g.Connect();
    g.engine->TimerCheckWeb.SetEnabled(true);
    QList<bool> checkOn;
    // Runs when the pass lets window messages through before its first call: the credit
    // menu reopens the shared line query in the middle of the walk.
    QObject scope;
    // A zero-delay timer fires only once events are processed, here while the pass lets window
    // messages through. It records the timer state and opens the credit menu.
    QTimer::singleShot(0, &scope, [&] {
        checkOn << g.engine->TimerCheckWeb.Enabled();
        g.engine->N4Click();
    });
    g.engine->ReceiveInbox();
    EXPECT_EQ(checkOn, QList<bool> {false});
    // The expected two include the credit request made by N4Click inside the pass.
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 2) << "the menu query ran inside the pass";
    // Both lines are still asked in order and from 0, so the reopened query neither skipped nor
    // repeated a line.
    EXPECT_EQ(AskedFrom(g), (QStringList {"3000:0", "4000:0"}));
    EXPECT_EQ(g.Config("3000"), QStringLiteral("2"));
    EXPECT_EQ(g.Config("4000"), QStringLiteral("7"));
    // The connection check is on again once the pass ends.
    EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());
}
