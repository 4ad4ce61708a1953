/*
 * Prepares a scratch folder for the gateway tests: it creates the database with tessaly-dbinit,
 * adds the dedicated line, starts the provider simulator and writes InitPrg.ini settings for every
 * gateway folder. Any later change to the provider host or extra sections rewrites the settings of
 * all gateways. The blocking helpers Pause and WaitFor keep Qt's event loop running while they
 * wait.
 */
#include "TestBed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <stdexcept>

namespace {
// Comes from the build as a preprocessor definition naming the folder that holds tessaly-dbinit.
const QString kBinDir = QStringLiteral(TESSALY_BIN_DIR);

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}
}

void Pause(int ms)
{
    // A local event loop keeps timers and process signals handled during the pause, which a plain
    // sleep would block.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns true at once when done already holds; after the time-out it checks once more, so a
// condition met during the last pause still counts.
bool WaitFor(const std::function<bool()>& done, int timeoutMs, int stepMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= timeoutMs)
            return done();
        Pause(stepMs);
    }
    return true;
}

TestBed::TestBed(const QString& folder, const QJsonObject& scenario, int readSec, const RetrySettings& retry)
    : m_folder(QDir(folder).absolutePath()), m_readSec(readSec), m_retry(retry)
{
    // A leftover folder would mix this run's database and logs with an earlier run's, so it is
    // refused.
    if (QFileInfo::exists(m_folder))
        fail(QString("scratch folder %1 exists already").arg(m_folder));
    if (!QDir().mkpath(m_folder + "/db"))
        fail(QString("cannot create %1/db").arg(m_folder));
    m_gateway = std::make_unique<GatewayProcess>(m_folder);

    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(kBinDir + "/tessaly-dbinit", {DbFile()});
    if (!init.waitForFinished(60000) || init.exitStatus() != QProcess::NormalExit || init.exitCode() != 0)
        fail(QString("tessaly-dbinit %1 failed: %2").arg(DbFile(), QString::fromUtf8(init.readAll()).trimmed()));
    m_db = std::make_unique<SchoolDb>(DbFile());
    m_db->AddLine(kLine, "fault", "suite");

    m_sim = std::make_unique<ProviderSim>(scenario);
    // The simulator is the first host; SetProviderHost can replace it, for example with a relay in
    // front of it.
    m_host = m_sim->Host();
    writeSettings();
}

TestBed::~TestBed()
{
    // The others first: the folder's own gateway stands for the fault's end.
    m_others.clear();
    // The folder's own gateway goes last, after the added ones.
    m_gateway.reset();
    SaveProviderLog();
}

QString TestBed::DbFile() const
{
    return m_folder + "/db/school.sqlite";
}

GatewayProcess& TestBed::AddGateway(const QString& name)
{
    const QString folder = m_folder + '/' + name;
    if (QFileInfo::exists(folder))
        fail(QString("program folder %1 exists already").arg(folder));
    m_others.push_back(std::make_unique<GatewayProcess>(folder));
    m_others.back()->WriteSettings(settings(DbFile()));
    return *m_others.back();
}

void TestBed::SetProviderHost(const QString& host)
{
    m_host = host;
    writeSettings();
}

void TestBed::SetMoreSettings(const QByteArray& sections)
{
    m_more = sections;
    writeSettings();
}

QByteArray TestBed::settings(const QString& databaseName) const
{
    // Every section ends in CRLF, matching the [Retry] section and whatever SetMoreSettings
    // supplied.
    return "[DataBase]\r\nType=SQLITE\r\nDataBaseName=" + databaseName.toUtf8() +
        "\r\n"
        "[Quorvane]\r\nAutoStart=0\r\nReadSec=" +
        QByteArray::number(m_readSec) +
        "\r\n"
        "[Provider]\r\nHost=" +
        m_host.toUtf8() + "\r\n" + m_retry.IniSection() + m_more;
}

void TestBed::writeSettings()
{
    // The folder's own gateway gets a relative database path, while the added gateways, which live
    // in subfolders, get the absolute one.
    m_gateway->WriteSettings(settings("db/school.sqlite"));
    for (const auto& other : m_others)
        other->WriteSettings(settings(DbFile()));
}

void TestBed::SaveProviderLog()
{
    const QString copy = m_folder + "/provider-requests.jsonl";
    // QFile::copy does not overwrite an existing file, so an older copy is removed first.
    QFile::remove(copy);
    QFile::copy(m_sim->LogPath(), copy);
}
