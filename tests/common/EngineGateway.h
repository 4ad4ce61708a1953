#pragma once
// A gateway under test without its window: the school database and the simulator, and the
// engine told by a recording operator, as tessaly-service runs it. Receipts print through the
// fake output `receipts`, or through the output a test hands in.
#include "FakeOperator.h"
#include "SchoolAndProvider.h"
#include "engine/GatewayEngine.h"
#include <memory>

class EngineGateway : public SchoolAndProvider {
public:
    explicit EngineGateway(const QJsonObject& scenario = QJsonObject(), bool withDemo = false,
        const QDateTime& now = EmbeddedDb::DefaultNow(), ReceiptOutput* output = nullptr);
    ~EngineGateway();

    // Opens the database as the start-up does, without the rest of the start-up (no
    // connection check, timers stopped).
    void Connect();
    // Runs the whole start-up sequence, the inbox interval taken from the settings file.
    void Start();
    // Stops every timer of the engine, so a test drives the passes itself.
    void StopTimers();

    FakeOperator op;
    FakeReceiptOutput receipts;
    std::unique_ptr<GatewayEngine> engine;
};
