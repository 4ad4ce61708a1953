// Every way a pass ends, and what each leaves behind: SendBusy, the timers, whether the queue
// list was reopened, the progress bar, the calls made.
#include "DispatchFixture.h"
#include "app/TFrmMain.h"
#include "app/TFrmSmsPromptSend_New.h"
#include "app/TGradProgress.h"
#include "common/DispatchTexts.h"
#include "data/TDMSmsServer.h"
#include "util/StopRequest.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Dispatch;
using namespace DispatchTexts;

namespace {
using Arrange = std::function<void(Gateway&)>;
using OnShown = std::function<void(Gateway&, TFrmSmsPromptSend_New&)>;

struct EndCase {
    const char* name;
    QJsonObject scenario;
    Arrange arrange;  // before the pass
    OnShown onShown;  // while the confirmation is shown
    int sendBusy;  // the pass starts with 7, so an untouched value shows
    bool timerMain, timerCheckWeb, timerRecSms;  // all stopped at the start
    int listOpens;  // openings of qrSmsList during the pass
    int gauge;  // the progress bar starts at 42
    int dialogs;
    int calls;
    QString balloon;  // text of the only balloon, empty for none
};
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

void press(TFrmSmsPromptSend_New& dlg, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &e);
}

// Every time the application processes its pending events, until `when` holds, then `what`.
void atEventsWhen(Gateway& g, std::function<bool()> when, std::function<void()> what)
{
    auto* t = new QTimer(g.form.get());
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, t, [t, when, what] {
        if (!when())
            return;
        t->stop();
        what();
    });
    t->start();
}

void setTryNoOfFirstGroup(Gateway& g, const QString& value)
{
    g.db.exec(QStringLiteral("UPDATE Sms_Sms SET TryNo = %1 WHERE SMSGroup_Ref = 1").arg(value));
}

std::vector<EndCase> endCases()
{
    const Arrange none;
    const OnShown confirm;
    // The two groups of two due messages every case starts from (phones 0912000000 1 to 4).
    return {
        {"StopSwitch", {}, [](Gateway& g) { g.form->cbSend->setChecked(true); }, confirm, 7, false, false, false, 0, 42,
            0, 0, ""},
        {"GateServiceDown", {}, [](Gateway& g) { g.form->Engine().ServiceDown = true; }, confirm, 0, false, false, true,
            0, 0, 0, 0, ""},
        {"GateOffline", {}, [](Gateway& g) { g.form->Engine().OfflineMode = true; }, confirm, 0, false, false, true, 0,
            0, 0, 0, ""},
        {"GateUserDisconnected", {}, [](Gateway& g) { g.form->Engine().UserDisconnected = true; }, confirm, 0, false,
            false, true, 0, 0, 0, 0, ""},
        {"DialogCancelled", {}, none, [](Gateway&, TFrmSmsPromptSend_New& d) { press(d, Qt::Key_Escape); }, 1, false,
            true, false, 1, 0, 1, 0, ""},
        {"DisconnectWhileConfirming", {}, none,
            [](Gateway& g, TFrmSmsPromptSend_New&) { g.form->btnDisconnectClick(); }, 0, false, false, true, 2, 0, 1, 0,
            ""},
        {"DisconnectBetweenBatches", {},
            [](Gateway& g) {
                // Pressed while the pass lets events run after collecting the second batch.
                TFrmMain* f = g.form.get();
                atEventsWhen(
                    g, [f] { return f->Gauge1->Position() > 2; }, [f] { f->btnDisconnectClick(); });
            },
            confirm, 0, false, false, true, 2, 4, 1, 1, ""},
        {"RetryLimitAtResultTime", {}, none,
            [](Gateway& g, TFrmSmsPromptSend_New&) { setTryNoOfFirstGroup(g, QStringLiteral("TryMax")); }, 1, false,
            false, false, 1, 2, 1, 1, ""},
        {"NoCredit", Answers({{"09120000001", "No Credit"}}), none, confirm, 1, false, true, true, 1, 2, 1, 1,
            kCreditBalloon},
        {"ListExhausted", {}, none, confirm, 0, false, true, true, 2, 0, 1, 2, ""},
        {"EmptyList", {}, [](Gateway& g) { g.db.exec(QStringLiteral("DELETE FROM Sms_Sms")); }, confirm, 0, false, true,
            true, 2, 0, 0, 0, ""},
        // A row whose try count reads as no number makes qrLocateSMS fail, before the call.
        {"UnexpectedFailureLocatingMessage", {}, none,
            [](Gateway& g, TFrmSmsPromptSend_New&) { setTryNoOfFirstGroup(g, QStringLiteral("'x'")); }, 0, true, true,
            true, 2, 0, 1, 0, kUnexpected},
        // The database refuses the marks before the call: nothing of the batch is sent.
        {"MarkRefused", {},
            [](Gateway& g) {
                g.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN NEW.Send_FeedBack = 10 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            },
            confirm, 0, false, true, true, 1, 0, 1, 0, kUnexpected},
    };
}
}

class PassEnds : public ::testing::TestWithParam<EndCase> { };

TEST_P(PassEnds, WhatTheEndLeavesBehind)
{
    const EndCase& c = GetParam();
    Gateway g(c.scenario);
    AddLine(g);
    for (int i = 1; i <= 4; ++i)
        AddDue(g, QStringLiteral("0912000000%1").arg(i), i <= 2 ? 1 : 2);
    Ready(g);
    g.form->Engine().SendBusy = 7;
    g.form->Gauge1->SetMaxValue(100);
    g.form->Gauge1->SetPosition(42);
    if (c.arrange)
        c.arrange(g);
    g.StopTimers();
    int dialogs = 0;
    TFrmSmsPromptSend_New::OnShown = [&](TFrmSmsPromptSend_New& d) {
        ++dialogs;
        if (c.onShown)
            c.onShown(g, d);
    };
    const int listOpens = g.form->Engine().Store().Statements().qrSmsList->Executions;

    g.form->SendPendingMessages();

    EXPECT_EQ(g.form->Engine().SendBusy, c.sendBusy);
    EXPECT_EQ(g.form->TimerMain->Enabled(), c.timerMain);
    EXPECT_EQ(g.form->TimerCheckWeb->Enabled(), c.timerCheckWeb);
    EXPECT_EQ(g.form->TimerRecSms->Enabled(), c.timerRecSms);
    EXPECT_EQ(g.form->Engine().Store().Statements().qrSmsList->Executions - listOpens, c.listOpens);
    EXPECT_EQ(g.form->Gauge1->Position(), c.gauge);
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(SentCalls(g).size(), c.calls);
    if (c.balloon.isEmpty()) {
        EXPECT_TRUE(g.platform.tray().balloons.isEmpty());
    } else {
        ASSERT_EQ(g.platform.tray().balloons.size(), 1);
        EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Text, c.balloon);
        EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Icon, bitWarning);
        EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Seconds, 10);
    }
    if (c.balloon == kUnexpected) {
        EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Title, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PassEnds, ::testing::ValuesIn(endCases()), [](const auto& info) { return std::string(info.param.name); });

TEST(PassEnds, RetryLimitLeavesTheBatchToTheRecheck)
{
    Gateway g;
    AddLine(g);
    const QList<int> ids {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    Ready(g);
    TFrmSmsPromptSend_New::OnShown = [&](TFrmSmsPromptSend_New&) {
        // Another program uses up the first message's tries while the pass runs.
        g.db.exec(QStringLiteral("UPDATE Sms_Sms SET TryNo = TryMax WHERE Sms_Id = ?"), {ids[0]});
    };
    g.form->SendPendingMessages();
    ASSERT_EQ(SentCalls(g).size(), 1);
    ASSERT_EQ(SentCalls(g).first().checking.first(), ids[0]);
    // The provider has them: they keep their marks and are settled by their checking IDs,
    // never sent again.
    for (int id : ids) {
        EXPECT_EQ(ReadRow(g, id).feedBack, 10);
        EXPECT_EQ(ReadRow(g, id).comment, QStringLiteral("Time Out Server"));
    }
}

TEST(PassEnds, DisconnectBetweenBatchesKeepsTheSecondBatchDue)
{
    Gateway g;
    AddLine(g);
    const QList<int> first {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    const QList<int> second {AddDue(g, "09120000003", 2), AddDue(g, "09120000004", 2)};
    Ready(g);
    TFrmMain* f = g.form.get();
    atEventsWhen(
        g, [f] { return f->Gauge1->Position() > 2; }, [f] { f->btnDisconnectClick(); });

    g.form->SendPendingMessages();

    for (int id : first)
        EXPECT_EQ(ReadRow(g, id).feedBack, 2);
    for (int id : second) {
        EXPECT_EQ(ReadRow(g, id).feedBack, 0);
        EXPECT_TRUE(ReadRow(g, id).sendDate.isNull());
    }
    EXPECT_TRUE(g.form->Engine().UserDisconnected);
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
}

// A stop (exit, SIGTERM) between batches: the batches that never went out keep their rows as
// they were (due, no mark, no try), so the next start sends them.
TEST(PassEnds, StopBetweenBatchesMarksNoFurtherBatch)
{
    Gateway g;
    AddLine(g);
    const QList<int> first {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    const QList<int> later {AddDue(g, "09120000003", 2), AddDue(g, "09120000004", 3)};
    Ready(g);
    TFrmMain* f = g.form.get();
    atEventsWhen(
        g, [f] { return f->Gauge1->Position() > 2; }, [] { RequestStop(); });

    g.form->SendPendingMessages();
    WithdrawStopRequest();

    for (int id : first)
        EXPECT_EQ(ReadRow(g, id).feedBack, 2);
    for (int id : later) {
        EXPECT_EQ(ReadRow(g, id).feedBack, 0);
        EXPECT_TRUE(ReadRow(g, id).sendDate.isNull());
        EXPECT_EQ(ReadRow(g, id).tryNo.toInt(), 0);
    }
    EXPECT_EQ(SentCalls(g).size(), 1);
}

TEST(PassEnds, OutcomesThatCannotBeWrittenHoldTheNextPassUntilTheyAre)
{
    Gateway g;
    AddLine(g);
    const QList<int> sent {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    const int other = AddDue(g, "09120000003", 2);
    Ready(g);
    // The database takes the marks but refuses the outcomes of the call.
    g.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN NEW.Send_FeedBack = 2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    g.form->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 1) << "no further batch after a failed write";
    for (int id : sent)
        EXPECT_EQ(ReadRow(g, id).feedBack, 10) << "marked, not due";
    EXPECT_EQ(ReadRow(g, other).feedBack, 0);
    EXPECT_EQ(g.form->CoolTrayIcon1->LastBalloon().Text, kUnexpected);
    EXPECT_EQ(g.form->Engine().SendBusy, 0);
    EXPECT_TRUE(g.form->TimerCheckWeb->Enabled());

    // Still refused: the next pass sends nothing, not even other messages.
    g.form->SendPendingMessages();
    EXPECT_EQ(SentCalls(g).size(), 1);

    // Once the database takes them, the outcomes are written first, then the queue goes on.
    g.db.exec(QStringLiteral("DROP TRIGGER refuse"));
    g.form->SendPendingMessages();
    for (int id : sent) {
        EXPECT_EQ(ReadRow(g, id).feedBack, 2);
        EXPECT_EQ(ReadRow(g, id).tryNo.toInt(), 1);
    }
    EXPECT_EQ(ReadRow(g, other).feedBack, 2);
    ASSERT_EQ(SentCalls(g).size(), 2) << "the first batch is not sent again";
    EXPECT_EQ(SentCalls(g).last().checking, (QList<qint64> {other}));
}

// The exit does not lose outcomes the provider gave: it writes them before the process ends.
TEST(PassEnds, TheExitWritesOutcomesThatCouldNotBeWrittenYet)
{
    Gateway g;
    AddLine(g);
    const QList<int> sent {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    Ready(g);
    g.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN NEW.Send_FeedBack = 2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    g.form->SendPendingMessages();
    for (int id : sent)
        ASSERT_EQ(ReadRow(g, id).feedBack, 10);

    g.db.exec(QStringLiteral("DROP TRIGGER refuse"));
    g.form->Engine().Shutdown(nullptr);

    for (int id : sent)
        EXPECT_EQ(ReadRow(g, id).feedBack, 2);
    EXPECT_EQ(SentCalls(g).size(), 1);
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
}
