// What the operator sees while provider calls fail: the yellow pair instead of the connected
// look and the failure's cause in the status bar beside the cycle's texts, until a call
// succeeds.
#include "common/DispatchFixture.h"
#include "common/EngineGateway.h"
#include "common/FakeOperator.h"
#include "engine/ProviderFailureLook.h"
#include <gtest/gtest.h>
#include <functional>

using namespace Dispatch;

namespace {
using Look = std::pair<TrayLook, bool>;
// Each look pairs the tray look with a flag, and the cases read the flag as connected: (Normal,
// true) is the connected look, (Yellow, true) is the yellow pair, and (Normal, false) is the
// disconnected look.
const Look kConnected {TrayLook::Normal, true};
const Look kYellowPair {TrayLook::Yellow, true};
const Look kDisconnected {TrayLook::Normal, false};

// Each case runs `steps` on a fresh ProviderFailureLook. It then compares the last look the
// operator received with `shownLook`, the operator's failure cause with `shownCause`, and
// Failing() with `failing`.
struct LookCase {
    const char* name;
    std::function<void(ProviderFailureLook&)> steps;
    Look shownLook;
    QString shownCause;  // beside the status text
    bool failing;
};
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cause is passed to CallEnded as it is, and the cases expect the same text back as the
// operator's failure cause.
const QString kCause = QStringLiteral("the provider's port refuses connections: 127.0.0.1:9");

std::vector<LookCase> lookCases()
{
    // Stands for the cycle setting its connected look and a status text before any provider call
    // ends.
    const auto connected = [](ProviderFailureLook& v) {
        v.SetTrayLook(TrayLook::Normal, true);
        v.SetStatusText(QStringLiteral("tick"));
    };
    // CallEnded with a cause marks a failed call, and with nullopt a call that succeeded.
    const auto fail = [](ProviderFailureLook& v) { v.CallEnded(kCause); };
    const auto succeed = [](ProviderFailureLook& v) { v.CallEnded(std::nullopt); };
    return {
        {"AFailedCallShowsTheYellowPairAndTheCause", [&](auto& v) { connected(v); fail(v); }, kYellowPair, kCause, true},
        {"TheCyclesLookDoesNotHideIt",
            [&](auto& v) {
                connected(v);
                fail(v);
                // The cycle sets the connected look again after the failure, and the yellow pair
                // must still be what the operator sees.
                v.SetTrayLook(TrayLook::Normal, true);  // the credit record's reset at every tick
                v.SetStatusText(QStringLiteral("checking the kits"));
            },
            kYellowPair, kCause, true},
        {"ASucceedingCallShowsWhatTheCycleSetLast",
            [&](auto& v) {
                connected(v);
                fail(v);
                v.SetStatusText(QStringLiteral("checking the kits"));
                succeed(v);
            },
            kConnected, QString(), false},
        {"ThePausedLookComesBackAfterwards",
            [&](auto& v) {
                // The cycle itself set the yellow look here. After the failure and the success,
                // the look is the cycle's last one again, so the yellow pair shows although
                // Failing() is false.
                v.SetTrayLook(TrayLook::Yellow, true);
                fail(v);
                succeed(v);
            },
            kYellowPair, QString(), false},
        {"ALookThatIsNotConnectedEndsIt",
            [&](auto& v) {
                // A look that is not connected ends the failing state: the cause is cleared and
                // Failing() becomes false.
                connected(v);
                fail(v);
                v.SetStatusText(QStringLiteral("the database cannot be opened"));
                v.SetTrayLook(TrayLook::Normal, false);
            },
            kDisconnected, QString(), false},
        {"AFailureWhileDisconnectedLeavesTheLook",
            [&](auto& v) {
                // A failure while disconnected keeps the disconnected look but still shows the
                // cause and counts as failing.
                v.SetTrayLook(TrayLook::Normal, false);
                fail(v);
            },
            kDisconnected, kCause, true},
        {"CallsThatSucceedChangeNothing",
            [&](auto& v) {
                connected(v);
                succeed(v);
            },
            kConnected, QString(), false},
    };
}
}

class FailureLookTable : public ::testing::TestWithParam<LookCase> { };

TEST_P(FailureLookTable, WhatTheOperatorSees)
{
    FakeOperator op;
    ProviderFailureLook shown(op);
    GetParam().steps(shown);
    // Guards the `last()` calls below, which need at least one look to have reached the operator.
    ASSERT_FALSE(op.trayLooks.isEmpty());
    EXPECT_EQ(op.trayLooks.last(), GetParam().shownLook);
    EXPECT_EQ(op.failureCause, GetParam().shownCause);
    // Only cases that set "checking the kits" check that the status keeps that text; the cause
    // goes to its own field and is not merged into the status.
    if (op.statusTexts.contains(QStringLiteral("checking the kits")))
        EXPECT_EQ(op.Status(), QStringLiteral("checking the kits")) << "the cycle's own texts are shown as they are";
    EXPECT_EQ(shown.Failing(), GetParam().failing);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureLookTable, ::testing::ValuesIn(lookCases()),
    [](const auto& info) { return std::string(info.param.name); });

// Through the engine: a refused SendMessage turns the connected look into the yellow pair and
// names the cause; the credit record's reset keeps it while its own call fails too; the first
// call that succeeds brings the connected look back.
TEST(ProviderFailureLook, FromAFailedSendToTheNextCallThatSucceeds)
{
    // The provider simulator answers both SendMessage and GetRemainingCredit with an HTTP 500, so
    // the dispatch and the credit record both fail.
    QJsonObject failing {{"operations",
        QJsonObject {{"SendMessage", QJsonObject {{"fail", "http500"}}},
            {"GetRemainingCredit", QJsonObject {{"fail", "http500"}}}}}};
    EngineGateway g(failing);
    AddLine(g);
    AddDue(g, "09120000001");
    Ready(g);
    ASSERT_TRUE(g.engine->ConnectToService());
    // ConnectToService makes no provider call, so the look stays connected before any call ends.
    ASSERT_EQ(g.op.trayLooks.last(), kConnected) << "the connection check calls nobody";

    g.engine->SendPendingMessages();
    EXPECT_EQ(g.op.trayLooks.last(), kYellowPair);
    EXPECT_EQ(g.op.failureCause, QStringLiteral("the provider answered with an HTTP error"));
    // The cause appears beside the status, and the dispatch's own text stays in the status bar.
    EXPECT_EQ(g.op.Status(), QStringLiteral("Time Out Server")) << "the pass's own text stays";

    g.engine->UpdateChargeRecord();
    EXPECT_EQ(g.op.trayLooks.last(), kYellowPair) << "the credit record's reset does not end it";
    g.engine->ConnectToService();
    EXPECT_EQ(g.op.trayLooks.last(), kYellowPair) << "nor does the connection check";

    // An empty scenario configures no failures, so the next credit call succeeds.
    g.sim.SetScenario(QJsonObject());
    g.engine->UpdateChargeRecord();
    EXPECT_EQ(g.op.trayLooks.last(), kConnected);
    EXPECT_TRUE(g.op.failureCause.isEmpty()) << g.op.failureCause.toStdString();
}
