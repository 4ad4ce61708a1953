#pragma once
// A gateway under test with its window: the school database and the simulator, and a real main
// window on the offscreen platform. Dialogs are answered by script, the confirmation dialog
// counts down fast, and the window gets the fake platform: sounds, help pages, autostart
// values and the process end are only recorded.
#include "SchoolAndProvider.h"
#include "platform/fake/FakePlatform.h"
#include <memory>

class TFrmMain;

class Gateway : public SchoolAndProvider {
public:
    explicit Gateway(const QJsonObject& scenario = QJsonObject(), bool withDemo = false,
        const QDateTime& now = EmbeddedDb::DefaultNow());
    ~Gateway();

    // Opens the database as the start-up does, without the rest of the start-up (no
    // connection check, timers stopped).
    void Connect();
    // Runs the whole start-up sequence.
    void Start();
    // Stops every timer of the window, so a test drives the passes itself.
    void StopTimers();

    FakePlatform platform;
    std::unique_ptr<TFrmMain> form;
};
