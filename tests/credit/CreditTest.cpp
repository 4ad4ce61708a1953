// The credit record of every main tick and the tray menu's credit query.
#include "common/EngineGateway.h"
#include "util/NumberWords.h"
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {
// Building blocks of the texts the tests expect; the rial word carries a space on each side.
const QString kRial = QStringLiteral(" ريال ");
const QString kCrLf = QStringLiteral("\r\n");
const QString kBalloonHead = QStringLiteral("اعتبار خط اختصاصي شما : ");
const QString kServerProblem = QStringLiteral("مشكل در برقراري ارتباط با سرور");
const QString kWrongLogin = QStringLiteral("نام كاربري يا رمز عبور اشتباه است");

// Inserts one line with its number and user name; the password is fixed.
void AddLine(EngineGateway& g, const QString& number, const QString& user)
{
    g.db.exec(QStringLiteral("INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES (?, ?, 'secret')"),
        {number, user});
}

QJsonObject CreditAnswer(const QJsonValue& answer)
{
    return QJsonObject {{"credit", QJsonObject {{"default", answer}}}};
}

// True when any SMS_Charj row exists in the config table.
bool HasCharj(EngineGateway& g)
{
    return g.db.scalar("SELECT COUNT(*) FROM Str_Config WHERE xValue = 'SMS_Charj'").toInt() > 0;
}

// The menu's report for one line answering with a number.
QString NumberReport(const QString& line, const QString& digits)
{
    // Example: line "3000" with digits "1500" gives "3000=>1500" and the rial word, a line end,
    // then the words for 1500, the rial word and another line end.
    return line + QStringLiteral("=>") + digits + kRial + kCrLf + NumberToWords(digits.toDouble()) + kRial + kCrLf;
}

// No message box and no error box.
void ExpectNoDialog(EngineGateway& g)
{
    EXPECT_TRUE(g.op.messageBoxes.isEmpty());
    EXPECT_TRUE(g.op.errorBoxes.isEmpty());
}

// Exactly one message box with the account caption, the server-problem text, an OK button and an
// information icon, and no balloon at all.
void ExpectServerProblemBox(EngineGateway& g)
{
    ASSERT_EQ(g.op.messageBoxes.size(), 1);
    EXPECT_TRUE(g.op.errorBoxes.isEmpty());
    const FakeOperator::Box& d = g.op.messageBoxes.first();
    EXPECT_EQ(d.caption, QStringLiteral("حساب"));
    EXPECT_EQ(d.text, kServerProblem);
    EXPECT_EQ(d.buttons, mbOK);
    EXPECT_EQ(d.icon, mtInformation);
    EXPECT_TRUE(g.op.balloons.isEmpty()) << "no balloon, even for lines already asked";
}
}

// ---- the record of every tick -------------------------------------------------------------------

struct RecordCase {
    const char* name;
    QString answer;
    QString stored;
    bool serviceDownAfter;
};
// Lets gtest print a case by its name.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreditRecord : public ::testing::TestWithParam<RecordCase> { };

TEST_P(CreditRecord, StoresTheTranslatedAnswer)
{
    const RecordCase c = GetParam();
    EngineGateway g(CreditAnswer(c.answer));
    AddLine(g, "3000", "school");
    g.Connect();
    // The flag starts as the opposite of the expected result, so the test proves the tick set it.
    g.engine->ServiceDown = !c.serviceDownAfter;
    g.engine->UpdateChargeRecord();
    // Known error answers are stored translated, other texts as received, and answers longer than
    // 50 characters are cut to 50.
    EXPECT_EQ(g.Config("SMS_Charj"), c.stored);
    EXPECT_EQ(g.engine->ServiceDown, c.serviceDownAfter);
    const QList<QJsonObject> calls = g.sim.Requests(QStringLiteral("GetRemainingCredit"));
    // One line means exactly one credit query per tick, sent with that line's user name.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value("params").toObject().value("Username").toString(), QStringLiteral("school"));
}

INSTANTIATE_TEST_SUITE_P(Answers, CreditRecord,
    ::testing::Values(RecordCase {"Number", "125000", "125000", false}, RecordCase {"Zero", "0", "0", false},
        RecordCase {
            "WrongLogin", "Username or Password Wrong", QStringLiteral("نام كاربري يا رمز عبور اشتباه است"), true},
        RecordCase {"UserNotEnabled", "User Not Enable", QStringLiteral("نام كاربري غير فعال است"), true},
        RecordCase {"EmptyAnswer", "", "", false},
        RecordCase {"OtherText", "Maintenance tonight", "Maintenance tonight", false},
        // The stored credit is varchar(50): a longer answer keeps its first 50 characters.
        RecordCase {"SeveralKilobytesOfText", QString(6000, u'x'), QString(50, u'x'), false},
        RecordCase {"SeveralKilobytesOfDigits", QString(6000, u'7'), QString(50, u'7'), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DownCase {
    const char* name;
    const char* fail;  // failure of GetRemainingCredit; empty: the simulator is stopped
};
void PrintTo(const DownCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreditProviderDown : public ::testing::TestWithParam<DownCase> { };

TEST_P(CreditProviderDown, StoresErrorAndTheMenuShowsTheServerProblem)
{
    const DownCase c = GetParam();
    QJsonObject scenario = CreditAnswer("125000");
    // An empty fail string stops the simulator instead of making the operation fail.
    if (*c.fail)
        scenario["operations"] = QJsonObject {{"GetRemainingCredit", QJsonObject {{"fail", c.fail}}}};
    EngineGateway g(scenario);
    AddLine(g, "3000", "school");
    g.Connect();
    if (!*c.fail)
        g.sim.Stop();
    for (bool down : {false, true}) {  // a failed query changes neither flag
        g.engine->ServiceDown = down;
        g.engine->OfflineMode = down;
        g.engine->UpdateChargeRecord();
        // Every kind of failure stores the same fixed error text.
        EXPECT_EQ(g.Config("SMS_Charj"), QStringLiteral("خطا"));
        EXPECT_EQ(g.engine->ServiceDown, down);
        EXPECT_EQ(g.engine->OfflineMode, down);
    }
    // N4Click is the tray menu's credit query; it shows the server-problem box here.
    g.engine->N4Click();
    ExpectServerProblemBox(g);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CreditProviderDown,
    ::testing::Values(DownCase {"Stopped", ""}, DownCase {"ConnectionDropped", "drop"}, DownCase {"Http500", "http500"},
        DownCase {"SoapFault", "fault"}, DownCase {"Malformed", "malformed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreditTick, NoLineStoresNothingAndTheMenuSaysSo)
{
    EngineGateway g;
    g.Connect();
    g.engine->UpdateChargeRecord();
    // With no line, nothing is stored and no credit query is sent.
    EXPECT_FALSE(HasCharj(g));
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("GetRemainingCredit")).isEmpty());

    g.engine->N4Click();
    // The no-line notice is one information balloon shown for 10 seconds, with no dialogs.
    ASSERT_EQ(g.op.balloons.size(), 1);
    const FakeOperator::Balloon b = g.op.LastBalloon();
    EXPECT_EQ(b.title, QStringLiteral("Qalix SMS"));
    EXPECT_EQ(b.text, QStringLiteral("خط اختصاصي شما در نرمافزار تنظيم نشده"));
    EXPECT_EQ(b.icon, bitInfo);
    EXPECT_EQ(b.seconds, 10);
    ExpectNoDialog(g);
}

TEST(CreditTick, TwoLinesStoreTheSecondLinesAnswerAndTheMenuListsBoth)
{
    EngineGateway g(
        QJsonObject {{"credit", QJsonObject {{"users", QJsonObject {{"first", 1500}, {"second", 98000}}}}}});
    AddLine(g, "3000", "first");
    AddLine(g, "4000", "second");
    g.Connect();
    g.engine->UpdateChargeRecord();
    // Both lines are asked, and the single stored row holds the answer of the last line asked, the
    // second line's 98000.
    EXPECT_EQ(g.Config("SMS_Charj"), QStringLiteral("98000"));
    EXPECT_EQ(g.db.scalar("SELECT COUNT(*) FROM Str_Config WHERE xValue = 'SMS_Charj'").toInt(), 1);

    g.engine->N4Click();
    ASSERT_EQ(g.op.balloons.size(), 1);
    EXPECT_EQ(
        g.op.LastBalloon().text, kBalloonHead + kCrLf + NumberReport("3000", "1500") + NumberReport("4000", "98000"));
}

TEST(CreditTick, DatabaseFailureEndsTheRecordSilently)
{
    EngineGateway g;
    AddLine(g, "3000", "school");
    g.Connect();
    // The trigger makes any insert into Str_Config fail, so storing the credit fails; the tick
    // must end with no dialog and no balloon.
    g.db.exec("CREATE TRIGGER no_charj BEFORE INSERT ON Str_Config BEGIN SELECT RAISE(ABORT, 'read only'); END");
    g.engine->UpdateChargeRecord();
    EXPECT_FALSE(HasCharj(g));
    ExpectNoDialog(g);
    EXPECT_TRUE(g.op.balloons.isEmpty());
}

// ---- the menu's report ----------------------------------------------------------------------------

struct MenuCase {
    const char* name;
    QString answer;
    QString report;  // after the heading; empty: the server-problem message box instead
};
void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreditMenu : public ::testing::TestWithParam<MenuCase> { };

TEST_P(CreditMenu, ShowsTheReportOrTheMessageBox)
{
    const MenuCase c = GetParam();
    EngineGateway g(CreditAnswer(c.answer));
    AddLine(g, "3000", "school");
    g.Connect();
    g.engine->N4Click();
    // An empty expected report means the server-problem box comes instead of a balloon.
    if (c.report.isEmpty()) {
        ExpectServerProblemBox(g);
        return;
    }
    ExpectNoDialog(g);
    ASSERT_EQ(g.op.balloons.size(), 1);
    const FakeOperator::Balloon b = g.op.LastBalloon();
    EXPECT_EQ(b.title, QStringLiteral("Qalix SMS"));
    EXPECT_EQ(b.text, kBalloonHead + kCrLf + c.report) << "whole: the tray cuts what it cannot show";
    EXPECT_EQ(b.icon, bitInfo);
    // The report balloon stays 20 seconds, against 10 for the no-line notice.
    EXPECT_EQ(b.seconds, 20);
}

INSTANTIATE_TEST_SUITE_P(Answers, CreditMenu,
    ::testing::Values(MenuCase {"Number", "125000", NumberReport("3000", "125000")},
        // NumberToWords gives nothing for 0: the second line holds only the rial word.
        MenuCase {"Zero", "0", QStringLiteral("3000=>0") + kRial + kCrLf + kRial + kCrLf},
        MenuCase {"WrongLogin", "Username or Password Wrong", QStringLiteral("3000=>") + kWrongLogin + kRial + kCrLf},
        MenuCase {"OtherText", "Maintenance", QStringLiteral("3000=>Maintenance") + kRial + kCrLf},
        MenuCase {"LongText", QString(6000, u'x'), QStringLiteral("3000=>") + QString(6000, u'x') + kRial + kCrLf},
        MenuCase {"EmptyAnswer", "", QString()}, MenuCase {"DigitsBeyondSixtyFourBits", QString(6000, u'7'), QString()},
        MenuCase {"TwentyDigits", "99999999999999999999", QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreditMenuText, ShowsTheTextsTheWordsAndTheRialsInOrder)
{
    // The credit is given as a JSON number here, not as a string of digits.
    EngineGateway g(CreditAnswer(250000));
    AddLine(g, "3000", "school");
    g.Connect();
    g.engine->N4Click();
    ASSERT_EQ(g.op.balloons.size(), 1);
    const QStringList lines = g.op.LastBalloon().text.split(kCrLf);
    ASSERT_EQ(lines.size(), 4);  // heading, digits, words, and the empty rest after the last line end
    EXPECT_EQ(lines[0], kBalloonHead);
    EXPECT_EQ(lines[1], QStringLiteral("3000=>250000") + kRial);
    // Ensures the words line is checked against real text, not against an empty words part.
    EXPECT_FALSE(NumberToWords(250000).isEmpty());
    EXPECT_EQ(lines[2], NumberToWords(250000) + kRial);
    EXPECT_EQ(lines[3], QString());
}

// ---- the service flags across ticks ---------------------------------------------------------------

TEST(CreditTick, KnownErrorHoldsDispatchAndInboxUntilAnotherAnswer)
{
    EngineGateway g(CreditAnswer("Username or Password Wrong"));
    AddLine(g, "3000", "school");
    // One message due now on the line, so a held tick can be told apart from one that sends.
    g.db.insertSms({{"Phone", "09121112222"}, {"Msg", "due"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 0}, {"TryNo", 0},
        {"TryMax", 3}, {"AutoSendDate", DbText(g.db.now())}});
    g.Connect();
    g.engine->cbSendClick(true);  // the first tick sends nothing
    g.engine->TimerMainTimer();
    g.engine->cbSendClick(false);
    EXPECT_EQ(g.Config("SMS_Charj"), kWrongLogin);
    // The known error is stored translated and marks the service down.
    EXPECT_TRUE(g.engine->ServiceDown);

    g.engine->TimerMainTimer();
    g.engine->TimerRecSmsTimer();
    // While the service is down, neither the main tick sends nor the inbox tick lists.
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("SendMessage")).isEmpty());
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("List")).isEmpty());
    EXPECT_TRUE(g.engine->ServiceDown);

    g.sim.SetScenario(CreditAnswer("50000"));
    g.engine->TimerMainTimer();  // this tick is still held; its credit answer opens the next
    EXPECT_TRUE(g.sim.Requests(QStringLiteral("SendMessage")).isEmpty());
    EXPECT_FALSE(g.engine->ServiceDown);
    EXPECT_EQ(g.Config("SMS_Charj"), QStringLiteral("50000"));

    // The inbox listing comes back at the next inbox tick, and sending at the main tick after it.
    g.engine->TimerRecSmsTimer();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("List")).size(), 1);
    g.engine->TimerMainTimer();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
}

TEST(CreditTick, EveryMainTickPutsTheNormalCyclingIconsBack)
{
    EngineGateway g;
    AddLine(g, "3000", "school");
    g.Connect();
    // Every check expects the normal look with cycling on.
    const std::pair<TrayLook, bool> normalCycling {TrayLook::Normal, true};
    for (int tick = 0; tick < 2; ++tick) {
        // The tray is set to another look before each tick, so the reset can be seen.
        g.op.SetTrayLook(TrayLook::Yellow, false);
        g.engine->TimerMainTimer();
        EXPECT_EQ(g.op.trayLooks.last(), normalCycling);
    }
    // Even when the line table cannot be read.
    g.db.exec("DROP TABLE Sms_SmsNumber");
    g.op.SetTrayLook(TrayLook::Yellow, false);
    // The credit record alone also puts the normal look back when the line table is gone.
    g.engine->UpdateChargeRecord();
    EXPECT_EQ(g.op.trayLooks.last(), normalCycling);
}
