#pragma once
// One program folder with a copy of tessaly-service and its InitPrg.ini, and the gateway run
// from it: started, killed, stopped, frozen and resumed by its PID only. The gateway's standard
// error goes to gateway.log in the folder; its lock, temporary and configuration folders are the
// folder's own, so the gateways of two program folders do not see each other's single-instance
// guard, and the suite never meets a gateway the user runs.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <memory>

class GatewayProcess {
public:
    // Makes the folder's sub-folders (the folder itself may exist) and copies tessaly-service
    // into it. Throws std::runtime_error when any of it fails.
    explicit GatewayProcess(const QString& folder);
    // Ends the gateway (SIGTERM, then SIGKILL); the files stay.
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    QString Folder() const { return m_folder; }
    // Writes InitPrg.ini (CRLF line ends are the caller's).
    void WriteSettings(const QByteArray& ini);

    // Starts tessaly-service; `note` heads its part of gateway.log.
    void Start(const QString& note);
    bool Running() const;
    qint64 Pid() const;
    // SIGKILL, and waits until it is gone.
    void Kill();
    // SIGTERM (after SIGCONT when frozen) and up to 30 s for a clean end: the exit code, or -1
    // when it did not end by itself (then it is killed) or crashed.
    int Stop();
    // SIGSTOP and SIGCONT.
    void Freeze();
    void Resume();
    bool Frozen() const { return m_frozen; }
    // Whether the gateway started last has said that it runs (its start-up is over).
    bool Serving();
    // How many lines of gateway.log carry "[kind]" (error, balloon, ...).
    int Lines(const QString& kind) const;
    // Whether the part of gateway.log since the last start holds `text`.
    bool SaidSinceStart(const QByteArray& text);
    // The gateway's own log (Logs/tessaly.log in the folder, every level): its size now, and
    // whether what was added after `offset` holds `text`.
    qint64 LogSize() const;
    bool LoggedAfter(qint64 offset, const QByteArray& text) const;

private:
    void drainOutput();

    QString m_folder;
    std::unique_ptr<QProcess> m_process;
    QFile m_log;
    qint64 m_startOffset = 0;  // where the last start's lines begin in gateway.log
    bool m_frozen = false;
};
