/*
 * Wires a windowless engine to the recording operator and to receipts: the test's output when one
 * is given, else the fake one. The engine is made after the base class has built the database and
 * simulator, and destruction disables its four timers.
 */
#include "EngineGateway.h"
#include "util/SettingsTable.h"
#include <gtest/gtest.h>

EngineGateway::EngineGateway(const QJsonObject& scenario, bool withDemo, const QDateTime& now, ReceiptOutput* output)
    : SchoolAndProvider(scenario, withDemo, now)
{
    engine = std::make_unique<GatewayEngine>(op, output ? *output : receipts);
    // The operator's interval text is passed on to the engine, so an interval set through the
    // operator reaches the engine too.
    op.onInboxIntervalChanged = [this](const QString& text) { engine->EdtReadSecChange(text); };
}

EngineGateway::~EngineGateway()
{
    StopTimers();
}

void EngineGateway::Connect()
{
    ASSERT_TRUE(engine->OpenDatabase());
}

void EngineGateway::Start()
{
    engine->PrepareStartUp();
    engine->OpenDatabase();
    // The callback takes the interval from the settings file during the connection step.
    engine->ConnectAtStartUp([this] { op.SetInboxIntervalText(ReadSetting(Setting::QuorvaneReadSec)); });
}

void EngineGateway::StopTimers()
{
    for (TTimer* t : {&engine->TimerMain, &engine->TimerCheckWeb, &engine->TimerRecSms, &engine->Timer_cbSend})
        t->SetEnabled(false);
}
