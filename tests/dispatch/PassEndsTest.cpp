// Every way a pass ends, and what each leaves behind: SendBusy, the timers, whether the queue
// list was reopened, the progress bar, the calls made.
#include "common/DispatchFixture.h"
#include "common/DispatchTexts.h"
#include "data/TDMSmsServer.h"
#include "util/StopRequest.h"
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Dispatch;
using namespace DispatchTexts;

namespace {
// `scope` lives as long as the pass: the parent of what an arrangement leaves running in it.
using Arrange = std::function<void(EngineGateway&, QObject& scope)>;
using WhileConfirming = std::function<void(EngineGateway&)>;

struct EndCase {
    const char* name;
    QJsonObject scenario;
    Arrange arrange;  // before the pass
    WhileConfirming whileConfirming;  // while the confirmation is shown
    int sendBusy;  // the pass starts with 7, so an untouched value shows
    bool timerMain, timerCheckWeb, timerRecSms;  // all stopped at the start
    int listOpens;  // openings of qrSmsList during the pass
    int gauge;  // the progress bar starts at 42
    int confirmations;  // send confirmations asked
    int calls;
    QString balloon;  // text of the only balloon, empty for none
};
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every time the application processes its pending events, until `when` holds, then `what`.
void atEventsWhen(QObject& scope, std::function<bool()> when, std::function<void()> what)
{
    auto* t = new QTimer(&scope);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, t, [t, when, what] {
        if (!when())
            return;
        t->stop();
        what();
    });
    t->start();
}

void setTryNoOfFirstGroup(EngineGateway& g, const QString& value)
{
    g.db.exec(QStringLiteral("UPDATE Sms_Sms SET TryNo = %1 WHERE SMSGroup_Ref = 1").arg(value));
}

std::vector<EndCase> endCases()
{
    const Arrange none;
    const WhileConfirming confirm;
    // The two groups of two due messages every case starts from (phones 0912000000 1 to 4).
    return {
        {"StopSwitch", {}, [](EngineGateway& g, QObject&) { g.engine->cbSendClick(true); }, confirm, 7, false, false,
            false, 0, 42, 0, 0, ""},
        {"GateServiceDown", {}, [](EngineGateway& g, QObject&) { g.engine->ServiceDown = true; }, confirm, 0, false,
            false, true, 0, 0, 0, 0, ""},
        {"GateOffline", {}, [](EngineGateway& g, QObject&) { g.engine->OfflineMode = true; }, confirm, 0, false, false,
            true, 0, 0, 0, 0, ""},
        {"GateUserDisconnected", {}, [](EngineGateway& g, QObject&) { g.engine->UserDisconnected = true; }, confirm, 0,
            false, false, true, 0, 0, 0, 0, ""},
        {"DialogCancelled", {}, none, [](EngineGateway& g) { g.op.confirmAnswer = false; }, 1, false, true, false, 1, 0,
            1, 0, ""},
        {"DisconnectWhileConfirming", {}, none, [](EngineGateway& g) { g.engine->btnDisconnectClick(); }, 0, false,
            false, true, 2, 0, 1, 0, ""},
        {"DisconnectBetweenBatches", {},
            [](EngineGateway& g, QObject& scope) {
                // Pressed while the pass lets events run after collecting the second batch.
                atEventsWhen(
                    scope, [&g] { return g.op.progress > 2; }, [&g] { g.engine->btnDisconnectClick(); });
            },
            confirm, 0, false, false, true, 2, 4, 1, 1, ""},
        {"RetryLimitAtResultTime", {}, none,
            [](EngineGateway& g) { setTryNoOfFirstGroup(g, QStringLiteral("TryMax")); }, 1, false, false, false, 1, 2,
            1, 1, ""},
        {"NoCredit", Answers({{"09120000001", "No Credit"}}), none, confirm, 1, false, true, true, 1, 2, 1, 1,
            kCreditBalloon},
        {"ListExhausted", {}, none, confirm, 0, false, true, true, 2, 0, 1, 2, ""},
        {"EmptyList", {}, [](EngineGateway& g, QObject&) { g.db.exec(QStringLiteral("DELETE FROM Sms_Sms")); }, confirm,
            0, false, true, true, 2, 0, 0, 0, ""},
        // A row whose try count reads as no number makes qrLocateSMS fail, before the call.
        {"UnexpectedFailureLocatingMessage", {}, none,
            [](EngineGateway& g) { setTryNoOfFirstGroup(g, QStringLiteral("'x'")); }, 0, true, true, true, 2, 0, 1, 0,
            kUnexpected},
        // The database refuses the marks before the call: nothing of the batch is sent.
        {"MarkRefused", {},
            [](EngineGateway& g, QObject&) {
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
    EngineGateway g(c.scenario);
    AddLine(g);
    for (int i = 1; i <= 4; ++i)
        AddDue(g, QStringLiteral("0912000000%1").arg(i), i <= 2 ? 1 : 2);
    Ready(g);
    g.engine->SendBusy = 7;
    g.op.progressMax = 100;
    g.op.progress = 42;
    QObject scope;
    if (c.arrange)
        c.arrange(g, scope);
    g.StopTimers();
    if (c.whileConfirming)
        g.op.whileConfirming = [&] { c.whileConfirming(g); };
    const int listOpens = g.engine->Store().Statements().qrSmsList->Executions;

    g.engine->SendPendingMessages();

    EXPECT_EQ(g.engine->SendBusy, c.sendBusy);
    EXPECT_EQ(g.engine->TimerMain.Enabled(), c.timerMain);
    EXPECT_EQ(g.engine->TimerCheckWeb.Enabled(), c.timerCheckWeb);
    EXPECT_EQ(g.engine->TimerRecSms.Enabled(), c.timerRecSms);
    EXPECT_EQ(g.engine->Store().Statements().qrSmsList->Executions - listOpens, c.listOpens);
    EXPECT_EQ(g.op.progress, c.gauge);
    EXPECT_EQ(g.op.confirmations.size(), c.confirmations);
    EXPECT_EQ(SentCalls(g).size(), c.calls);
    if (c.balloon.isEmpty()) {
        EXPECT_TRUE(g.op.balloons.isEmpty());
    } else {
        ASSERT_EQ(g.op.balloons.size(), 1);
        EXPECT_EQ(g.op.LastBalloon().text, c.balloon);
        EXPECT_EQ(g.op.LastBalloon().icon, bitWarning);
        EXPECT_EQ(g.op.LastBalloon().seconds, 10);
    }
    if (c.balloon == kUnexpected) {
        EXPECT_EQ(g.op.LastBalloon().title, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PassEnds, ::testing::ValuesIn(endCases()), [](const auto& info) { return std::string(info.param.name); });

TEST(PassEnds, RetryLimitLeavesTheBatchToTheRecheck)
{
    EngineGateway g;
    AddLine(g);
    const QList<int> ids {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    Ready(g);
    g.op.whileConfirming = [&] {
        // Another program uses up the first message's tries while the pass runs.
        g.db.exec(QStringLiteral("UPDATE Sms_Sms SET TryNo = TryMax WHERE Sms_Id = ?"), {ids[0]});
    };
    g.engine->SendPendingMessages();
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
    EngineGateway g;
    AddLine(g);
    const QList<int> first {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    const QList<int> second {AddDue(g, "09120000003", 2), AddDue(g, "09120000004", 2)};
    Ready(g);
    QObject scope;
    atEventsWhen(
        scope, [&g] { return g.op.progress > 2; }, [&g] { g.engine->btnDisconnectClick(); });

    g.engine->SendPendingMessages();

    for (int id : first)
        EXPECT_EQ(ReadRow(g, id).feedBack, 2);
    for (int id : second) {
        EXPECT_EQ(ReadRow(g, id).feedBack, 0);
        EXPECT_TRUE(ReadRow(g, id).sendDate.isNull());
    }
    EXPECT_TRUE(g.engine->UserDisconnected);
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
}

// A stop (exit, SIGTERM) between batches: the batches that never went out keep their rows as
// they were (due, no mark, no try), so the next start sends them.
TEST(PassEnds, StopBetweenBatchesMarksNoFurtherBatch)
{
    EngineGateway g;
    AddLine(g);
    const QList<int> first {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    const QList<int> later {AddDue(g, "09120000003", 2), AddDue(g, "09120000004", 3)};
    Ready(g);
    QObject scope;
    atEventsWhen(
        scope, [&g] { return g.op.progress > 2; }, [] { RequestStop(); });

    g.engine->SendPendingMessages();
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
    EngineGateway g;
    AddLine(g);
    const QList<int> sent {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    const int other = AddDue(g, "09120000003", 2);
    Ready(g);
    // The database takes the marks but refuses the outcomes of the call.
    g.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN NEW.Send_FeedBack = 2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    g.engine->SendPendingMessages();

    ASSERT_EQ(SentCalls(g).size(), 1) << "no further batch after a failed write";
    for (int id : sent)
        EXPECT_EQ(ReadRow(g, id).feedBack, 10) << "marked, not due";
    EXPECT_EQ(ReadRow(g, other).feedBack, 0);
    EXPECT_EQ(g.op.LastBalloon().text, kUnexpected);
    EXPECT_EQ(g.engine->SendBusy, 0);
    EXPECT_TRUE(g.engine->TimerCheckWeb.Enabled());

    // Still refused: the next pass sends nothing, not even other messages.
    g.engine->SendPendingMessages();
    EXPECT_EQ(SentCalls(g).size(), 1);

    // Once the database takes them, the outcomes are written first, then the queue goes on.
    g.db.exec(QStringLiteral("DROP TRIGGER refuse"));
    g.engine->SendPendingMessages();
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
    EngineGateway g;
    AddLine(g);
    const QList<int> sent {AddDue(g, "09120000001", 1), AddDue(g, "09120000002", 1)};
    Ready(g);
    g.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Sms_Sms WHEN NEW.Send_FeedBack = 2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    g.engine->SendPendingMessages();
    for (int id : sent)
        ASSERT_EQ(ReadRow(g, id).feedBack, 10);

    g.db.exec(QStringLiteral("DROP TRIGGER refuse"));
    g.engine->Shutdown(nullptr);

    for (int id : sent)
        EXPECT_EQ(ReadRow(g, id).feedBack, 2);
    EXPECT_EQ(SentCalls(g).size(), 1);
    EXPECT_EQ(g.Config(QStringLiteral("SMS_Status")), QStringLiteral("0"));
}
