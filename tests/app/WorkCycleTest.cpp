// The main tick's gates and steps, the pause switch, and the inbox tick.
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "common/Gateway.h"
#include "common/LogCapture.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {
// One line, one due message, one timed-out message asking for follow-up, one accepted message.
void arrangeWork(Gateway& g)
{
    // The line that all three messages name through SMSNumber '3000'.
    g.db.exec(QStringLiteral(
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
    // Every date is the pinned clock's now in database text, so the due message is due exactly at
    // the tick.
    const QString now = DbText(g.db.now());
    // Feedback 0 with AutoSendDate now: the message that a tick with an open gate sends.
    g.db.insertSms({{"Phone", "09120000001"}, {"Msg", "due"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 0}, {"TryNo", 0},
        {"TryMax", 3}, {"AutoSendDate", now}});
    g.db.insertSms({{"Phone", "09120000002"}, {"Msg", "timed out"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 10},
        {"TryNo", 0}, {"TryMax", 3}, {"IsNeedDelivery", 1}, {"SendDate", now}});
    // An accepted message with reference code 777, so a tick has something to poll even when
    // sending is shut.
    g.db.insertSms({{"Phone", "09120000003"}, {"Msg", "accepted"}, {"SMSNumber", "3000"}, {"Send_FeedBack", 2},
        {"Send_RefCode", 777}, {"TryNo", 1}, {"TryMax", 3}, {"SendDate", now}});
}

// One combination of the three switches, any one of which shuts the sending gate.
struct GateCase {
    bool paused, serviceDown, offline;
};
// gtest finds this through the argument's namespace and prints the flags in failure messages
// instead of raw bytes.
void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << "paused=" << c.paused << " serviceDown=" << c.serviceDown << " offline=" << c.offline;
}
}

class MainTickGates : public ::testing::TestWithParam<GateCase> { };

// Sending and the GetMessageID recheck follow the gate, while the status poll and the credit query
// run once in every case, and the main timer is enabled again either way.
TEST_P(MainTickGates, SendingAndRecheckOnlyWhenTheGateIsOpen)
{
    const GateCase c = GetParam();
    Gateway g;
    arrangeWork(g);
    g.Connect();
    // A ticked cbSend means sending is paused.
    g.form->cbSend->setChecked(c.paused);
    g.form->Engine().ServiceDown = c.serviceDown;
    g.form->Engine().OfflineMode = c.offline;
    g.form->TimerMainTimer();
    // Example: {true, false, false} gives open = false, so zero SendMessage and zero GetMessageID
    // calls are expected.
    const bool open = !c.paused && !c.serviceDown && !c.offline;
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), open ? 1 : 0);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessageID")).size(), open ? 1 : 0);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetMessagesStatus")).size(), 1);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 1);
    EXPECT_TRUE(g.form->TimerMain->Enabled()) << "the tick starts its timer again";
}

// All 2 × 2 × 2 = 8 combinations of the three switches.
INSTANTIATE_TEST_SUITE_P(AllCombinations, MainTickGates,
    ::testing::Values(GateCase {false, false, false}, GateCase {true, false, false}, GateCase {false, true, false},
        GateCase {false, false, true}, GateCase {true, true, false}, GateCase {true, false, true},
        GateCase {false, true, true}, GateCase {true, true, true}),
    [](const auto& info) {
        const GateCase& c = info.param;
        // Example: {true, false, false} gives "PausedUp" and {false, true, true} gives
        // "NotPausedServiceDownOffline". The eight names are distinct and are valid test names.
        return std::string(c.paused ? "Paused" : "NotPaused") + (c.serviceDown ? "ServiceDown" : "") +
            (c.offline ? "Offline" : "") + (c.serviceDown || c.offline ? "" : "Up");
    });

TEST(WorkCycle, DeclinedConfirmationPausesSendingForOnePauseInterval)
{
    Gateway g;
    arrangeWork(g);
    g.Connect();
    // The hook runs when the send confirmation appears; an Escape key press sent to it declines
    // the confirmation.
    TFrmSmsPromptSend_New::OnShown = [](TFrmSmsPromptSend_New& dlg) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &esc);
    };
    g.form->TimerMainTimer();
    // Declining ticks cbSend and starts the pause timer, leaves SendBusy at 1, and sends nothing.
    EXPECT_TRUE(g.form->cbSend->isChecked());
    EXPECT_TRUE(g.form->Timer_cbSend->Enabled());
    EXPECT_EQ(g.form->Engine().SendBusy, 1);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 0);

    // The hook is cleared so that later confirmations are not declined by it.
    TFrmSmsPromptSend_New::OnShown = nullptr;
    g.form->TimerMainTimer();  // still paused: delivery and credit go on, no sending
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 0);
    // Each tick queries credit once, so the second tick makes the count two.
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 2);

    // Fire runs the pause timer's handler directly. With cbSend ticked, it unticks the box and
    // disables the timer.
    g.form->Timer_cbSend->Fire();  // the pause timer's tick
    EXPECT_FALSE(g.form->cbSend->isChecked());
    EXPECT_FALSE(g.form->Timer_cbSend->Enabled());
    // With the gate open again, this third tick makes the first SendMessage call.
    g.form->TimerMainTimer();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
    // Accepted (and possibly polled already in the same tick).
    EXPECT_FALSE(g.db.scalar(QStringLiteral("SELECT Send_RefCode FROM Sms_Sms WHERE Msg = 'due'")).isNull());
}

TEST(WorkCycle, PauseTimerTickWhileUntickedDoesNothing)
{
    Gateway g;
    // With cbSend unticked, firing the enabled timer leaves both the box and the timer as they
    // were.
    g.form->Timer_cbSend->SetEnabled(true);
    g.form->Timer_cbSend->Fire();
    EXPECT_TRUE(g.form->Timer_cbSend->Enabled());
    EXPECT_FALSE(g.form->cbSend->isChecked());
}

TEST(WorkCycle, FailingGeneratorIsSwallowedAndTheTickGoesOn)
{
    Gateway g;
    arrangeWork(g);
    // The IO_SMSGenerate body now reads a table that does not exist, so the generator step fails
    // inside the tick.
    g.db.exec(
        QStringLiteral("UPDATE Sys_Procedure SET Body = 'SELECT * FROM no_such_table' WHERE Name = 'IO_SMSGenerate'"));
    g.Connect();
    g.form->TimerMainTimer();
    EXPECT_EQ(g.form->StatusBar1 != nullptr, true);
    // Sending and the credit query still happen once each, so the failure did not stop the later
    // steps.
    EXPECT_EQ(g.sim.Requests(QStringLiteral("SendMessage")).size(), 1);
    EXPECT_EQ(g.sim.Requests(QStringLiteral("GetRemainingCredit")).size(), 1);
    EXPECT_TRUE(g.form->TimerMain->Enabled());
}

TEST(WorkCycle, InboxTickRespectsItsGate)
{
    Gateway g;
    g.db.exec(QStringLiteral(
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password) VALUES ('3000', 'school', 'secret')"));
    g.Connect();
    // With ServiceDown set, the inbox tick makes no List call but still enables its timer again.
    g.form->Engine().ServiceDown = true;
    g.form->TimerRecSmsTimer();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("List")).size(), 0);
    EXPECT_TRUE(g.form->TimerRecSms->Enabled());
    g.form->Engine().ServiceDown = false;
    g.form->TimerRecSmsTimer();
    EXPECT_EQ(g.sim.Requests(QStringLiteral("List")).size(), 1);
}

TEST(WorkCycle, ErrorEscapingATickIsShownOnceAndTheCycleResumesByItself)
{
    Gateway g;
    g.Connect();
    g.form->btnConnectClick();
    // The database loses the table of the server status: the check's failure path cannot write it.
    g.db.exec(QStringLiteral("ALTER TABLE Str_Config RENAME TO Str_Config_away"));
    // The working address is kept so it can be put back later in the test.
    const QString good = g.form->Engine().Session().HTTPRIOConnect.WSDLLocation;
    // An invalid address makes the web check fail.
    g.form->Engine().Session().HTTPRIOConnect.WSDLLocation = QStringLiteral("not an address");
    // SendBusy is set to 1 so the test can see that the escaping error resets it to 0.
    g.form->Engine().SendBusy = 1;
    RecordedDialogs().clear();

    // The failure path tries to write Str_Config, which has been renamed away. The error escapes
    // the check and is shown as a single error dialog.
    g.form->TimerCheckWeb->Fire();
    ASSERT_EQ(RecordedDialogs().size(), 1);
    EXPECT_EQ(RecordedDialogs().last().kind, QStringLiteral("error"));
    EXPECT_TRUE(g.form->TimerCheckWeb->Enabled()) << "the next check runs";
    EXPECT_EQ(g.form->Engine().SendBusy, 0);

    // A second failure of the same kind adds no new dialog.
    g.form->TimerCheckWeb->Fire();
    EXPECT_EQ(RecordedDialogs().size(), 1) << "one error box for a failure that lasts";
    EXPECT_TRUE(g.form->TimerCheckWeb->Enabled());

    // The database and the provider answer again: the next check starts the work cycle.
    g.db.exec(QStringLiteral("ALTER TABLE Str_Config_away RENAME TO Str_Config"));
    g.form->Engine().Session().HTTPRIOConnect.WSDLLocation = good;
    // With the table and the address restored, this check enables the main and inbox timers and
    // stores SMS_Status "1".
    g.form->TimerCheckWeb->Fire();
    EXPECT_TRUE(g.form->TimerMain->Enabled());
    EXPECT_TRUE(g.form->TimerRecSms->Enabled());
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("1"));
    EXPECT_EQ(RecordedDialogs().size(), 1);
}

// What a main tick leaves in the log at each level: the tick's own status texts and the
// start and end of each pass at debug only; what happened (a message sent) and the failure
// that the tick swallows at the default level, with what failed and why.
TEST(WorkCycle, TheLogOfATickByLevel)
{
    // At Debug the tick's own texts must appear, and at Info they must not. The sent-status line
    // and the swallowed error must appear at both levels.
    struct LevelCase {
        Log::Level level;
        bool tickTexts;
    };
    // A fresh LogCapture and Gateway on each pass, so each level sees its own database and log.
    for (const LevelCase c : {LevelCase {Log::Level::Debug, true}, LevelCase {Log::Level::Info, false}}) {
        LogCapture log(c.level);
        Gateway g;
        arrangeWork(g);
        g.db.exec(QStringLiteral(
            "UPDATE Sys_Procedure SET Body = 'SELECT * FROM no_such_table' WHERE Name = 'IO_SMSGenerate'"));
        g.Connect();
        g.form->TimerMainTimer();
        const auto has = [&log](const QString& part) { return !log.LinesWith(part).isEmpty(); };
        // A debug-level line's marker, expected only when capturing at Debug.
        EXPECT_EQ(has(QStringLiteral("DEBUG") + QStringLiteral("   ")), c.tickTexts);
        EXPECT_EQ(has(QStringLiteral("بررسي کيت ها ...")), c.tickTexts);
        EXPECT_EQ(has(QStringLiteral("main tick: start")), c.tickTexts);
        EXPECT_EQ(has(QStringLiteral("dispatch: end")), c.tickTexts);
        EXPECT_EQ(has(QStringLiteral("delivery poll: start")), c.tickTexts);
        // The status line names the due message's phone at both levels.
        EXPECT_TRUE(has(QStringLiteral("[status] ارسال به 09120000001"))) << log.Text().toStdString();
        const QStringList swallowed =
            log.LinesWith(QStringLiteral("main tick: the database generator IO_SMSGenerate failed"));
        ASSERT_EQ(swallowed.size(), 1) << log.Text().toStdString();
        // The swallowed failure is logged at error level and names the missing table.
        EXPECT_TRUE(swallowed.first().contains(QStringLiteral(" ERROR ")));
        EXPECT_TRUE(swallowed.first().contains(QStringLiteral("no_such_table")));
        // The line's password 'secret', inserted by arrangeWork, must appear in no log line.
        EXPECT_FALSE(log.Text().contains(QStringLiteral("secret"))) << "the line's password";
    }
}
