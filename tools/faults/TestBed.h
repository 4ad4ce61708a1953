#pragma once
// One fault's world: a scratch program folder with a copy of tessaly-service, its InitPrg.ini
// and an embedded database of its own, the provider simulator on 127.0.0.1 (any free port), and
// the gateway (GatewayProcess), started, killed and stopped by its PID only. More program folders
// may run gateways on the same database and simulator (AddGateway).
#include "GatewayProcess.h"
#include "RetrySettings.h"
#include "SchoolDb.h"
#include "common/ProviderSim.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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

    // The gateway of the folder itself.
    GatewayProcess& Gateway() { return *m_gateway; }
    // A further program folder `name` inside the folder, whose gateway works on the same
    // database and simulator with the same settings.
    GatewayProcess& AddGateway(const QString& name);
    // The provider address every gateway calls (the simulator's unless set), and sections
    // appended to every InitPrg.ini (CRLF line ends); both rewrite the settings files.
    void SetProviderHost(const QString& host);
    void SetMoreSettings(const QByteArray& sections);

    // The folder's own gateway (GatewayProcess).
    void StartGateway(const QString& note) { m_gateway->Start(note); }
    bool GatewayRunning() const { return m_gateway->Running(); }
    qint64 GatewayPid() const { return m_gateway->Pid(); }
    void KillGateway() { m_gateway->Kill(); }
    int StopGateway() { return m_gateway->Stop(); }
    bool Serving() { return m_gateway->Serving(); }
    int GatewayLines(const QString& kind) const { return m_gateway->Lines(kind); }
    // Copies the simulator's request log into the folder (provider-requests.jsonl).
    void SaveProviderLog();

private:
    void writeSettings();
    QByteArray settings(const QString& databaseName) const;

    QString m_folder;
    int m_readSec;
    RetrySettings m_retry;
    QString m_host;
    QByteArray m_more;
    std::unique_ptr<ProviderSim> m_sim;
    std::unique_ptr<SchoolDb> m_db;
    std::unique_ptr<GatewayProcess> m_gateway;
    std::vector<std::unique_ptr<GatewayProcess>> m_others;
};

// Lets the event loop run for `ms` (the gateway's output is collected meanwhile).
void Pause(int ms);
// Pauses in steps until done() holds or timeoutMs has passed; returns done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs, int stepMs = 250);
