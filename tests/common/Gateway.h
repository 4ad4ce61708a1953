#pragma once
// A gateway under test: an embedded school database with a pinned clock, the provider
// simulator on 127.0.0.1, the settings file pointing at both, and a real main window on the
// offscreen platform. Dialogs are answered by script, the confirmation dialog counts down
// fast, and the window gets the fake platform: sounds, help pages, autostart values and the
// process end are only recorded.
#include "EmbeddedDb.h"
#include "ProviderSim.h"
#include "platform/fake/FakePlatform.h"
#include <QJsonObject>
#include <memory>

class TFrmMain;

class Gateway {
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

    // Values of Str_Config, and every value SMS_Status was given, in order.
    QString Config(const QString& key);
    QStringList StatusHistory();

    EmbeddedDb db;
    ProviderSim sim;
    FakePlatform platform;
    std::unique_ptr<TFrmMain> form;
};
