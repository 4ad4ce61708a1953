#pragma once
// One fault's world: a scratch program folder with a copy of tessaly-service, its InitPrg.ini
// and an embedded database of its own, the provider simulator on 127.0.0.1 (any free port), and
// the gateway, started, killed and stopped by its PID only. The gateway's standard error goes to
// gateway.log in the folder; its lock, temporary and configuration folders are the folder's own,
// so the suite never meets a gateway the user runs.
#include "RetrySettings.h"
#include "SchoolDb.h"
#include "common/ProviderSim.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

// The dedicated line of every fault's database.
inline const char* const kLine = "30001234";

class TestBed {
public:
    // Makes the folder (it must not exist yet), the database and the settings (inbox interval
    // readSec, the re-check's waits from `retry`), and starts the simulator with the scenario.
    // Throws std::runtime_error when any of it fails.
    TestBed(const QString& folder, const QJsonObject& scenario, int readSec, const RetrySettings& retry);
    // Ends the gateway (SIGTERM, then SIGKILL) and the simulator; the files stay.
    ~TestBed();
    TestBed(const TestBed&) = delete;
    TestBed& operator=(const TestBed&) = delete;

    QString Folder() const { return m_folder; }
    QString DbFile() const;
    SchoolDb& Db() { return *m_db; }
    ProviderSim& Sim() { return *m_sim; }

    // Starts tessaly-service; `note` heads its part of gateway.log.
    void StartGateway(const QString& note);
    bool GatewayRunning() const;
    qint64 GatewayPid() const;
    // SIGKILL, and waits until it is gone.
    void KillGateway();
    // SIGTERM and up to 30 s for a clean end: the exit code, or -1 when it did not end by
    // itself (then it is killed) or crashed.
    int StopGateway();
    // Whether the gateway started last has said that it runs (its start-up is over).
    bool Serving();
    // How many lines of gateway.log carry "[kind]" (error, balloon, ...).
    int GatewayLines(const QString& kind) const;
    // Copies the simulator's request log into the folder (provider-requests.jsonl).
    void SaveProviderLog();

private:
    void writeSettings();
    void drainGatewayOutput();

    QString m_folder;
    int m_readSec;
    RetrySettings m_retry;
    std::unique_ptr<ProviderSim> m_sim;
    std::unique_ptr<SchoolDb> m_db;
    std::unique_ptr<QProcess> m_gateway;
    QFile m_log;
    qint64 m_startOffset = 0;  // where the last start's lines begin in gateway.log
};

// Lets the event loop run for `ms` (the gateway's output is collected meanwhile).
void Pause(int ms);
// Pauses in steps until done() holds or timeoutMs has passed; returns done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs, int stepMs = 250);
