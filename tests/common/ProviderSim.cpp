/*
 * Runs the provider simulator as a child process that shares two files in a scratch folder: the
 * scenario it reads and the request log it writes. The constructor writes the scenario, starts the
 * simulator on port 0 and reads the chosen port from its first output line, throwing on failure.
 * Stop ends the process with SIGTERM, then SIGKILL.
 */
#include "ProviderSim.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <signal.h>
#include <stdexcept>

ProviderSim::ProviderSim(const QJsonObject& scenario)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no scratch folder for the provider simulator");
    m_scenarioPath = m_dir.filePath("scenario.json");
    m_logPath = m_dir.filePath("requests.jsonl");
    SetScenario(scenario);

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(TESSALY_BIN_DIR "/tessaly-provider-sim"),
        {"--port", "0", "--scenario", m_scenarioPath, "--log", m_logPath});
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("tessaly-provider-sim did not start: " + m_process->errorString().toStdString());
    QByteArray line;
    // Reads standard output until a whole line arrives or 10 s pass without output.
    while (!line.contains('\n') && m_process->waitForReadyRead(10000))
        line += m_process->readAllStandardOutput();
    const QByteArray prefix = "listening on 127.0.0.1:";
    const qsizetype at = line.indexOf(prefix);
    m_port = at < 0 ? 0 : line.mid(at + prefix.size()).trimmed().toUShort();
    if (m_port == 0) {
        // The simulator is stopped before throwing, because no destructor runs for an object whose
        // constructor threw.
        Stop();
        throw std::runtime_error("tessaly-provider-sim did not report its port: " + line.toStdString());
    }
}

ProviderSim::~ProviderSim()
{
    Stop();
}

QString ProviderSim::Host() const
{
    return QString("http://127.0.0.1:%1").arg(m_port);
}

qint64 ProviderSim::Pid() const
{
    return m_process ? m_process->processId() : 0;
}

void ProviderSim::SetScenario(const QJsonObject& scenario)
{
    // QSaveFile writes a temporary file and renames it on commit, so the simulator never reads a
    // half-written scenario.
    QSaveFile f(m_scenarioPath);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the simulator scenario");
    f.write(QJsonDocument(scenario).toJson());
    if (!f.commit())
        throw std::runtime_error("cannot write the simulator scenario");
    // The simulator notices a change by modification time and size: make every write distinct.
    QDateTime stamp = QDateTime::currentDateTime();
    // Each stamp is at least 11 ms after the last: a write at .005 after one at .000 is stamped
    // .011.
    if (m_lastStamp.isValid() && stamp <= m_lastStamp.addMSecs(10))
        stamp = m_lastStamp.addMSecs(11);
    m_lastStamp = stamp;
    QFile touched(m_scenarioPath);
    if (touched.open(QIODevice::ReadWrite))
        touched.setFileTime(stamp, QFileDevice::FileModificationTime);
}

QList<QJsonObject> ProviderSim::Requests() const
{
    QList<QJsonObject> out;
    QFile f(m_logPath);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Blank lines are skipped; a line that is not valid JSON adds an empty object.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    return out;
}

QList<QJsonObject> ProviderSim::Requests(const QString& operation) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : Requests())
        if (r.value("operation").toString() == operation)
            out.append(r);
    return out;
}

void ProviderSim::ClearLog()
{
    QFile f(m_logPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

void ProviderSim::Stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_process->processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!m_process->waitForFinished(5000) && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        m_process->waitForFinished(5000);
    }
}
