#pragma once
// Test fixture: a running tessaly-provider-sim on 127.0.0.1 (any free port) with its own
// scenario and request log in a scratch folder. The destructor stops it (by its PID).
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ProviderSim {
public:
    // Starts the simulator; throws std::runtime_error when it does not come up.
    explicit ProviderSim(const QJsonObject& scenario = QJsonObject());
    ~ProviderSim();
    ProviderSim(const ProviderSim&) = delete;
    ProviderSim& operator=(const ProviderSim&) = delete;

    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:PORT", the value for the "Host" key of the provider configuration.
    QString Host() const;
    qint64 Pid() const;

    // Replaces the scenario; the simulator takes it at its next request, without a restart.
    void SetScenario(const QJsonObject& scenario);
    // Every request logged so far (one JSON object per request), or those of one operation
    // ("WSDL" for description fetches).
    QList<QJsonObject> Requests() const;
    QList<QJsonObject> Requests(const QString& operation) const;
    // The request log file (one JSON object per line).
    QString LogPath() const { return m_logPath; }
    void ClearLog();

    void Stop();

private:
    QTemporaryDir m_dir;
    QString m_scenarioPath;
    QString m_logPath;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QDateTime m_lastStamp;
};
