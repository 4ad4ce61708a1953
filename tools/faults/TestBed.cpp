#include "TestBed.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {
const QString kBinDir = QStringLiteral(TESSALY_BIN_DIR);
const QString kService = QStringLiteral("tessaly-service");

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}
}

void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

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
    if (QFileInfo::exists(m_folder))
        fail(QString("scratch folder %1 exists already").arg(m_folder));
    for (const char* sub : {"db", "tmp", "run", "config", "receipts"})
        if (!QDir().mkpath(m_folder + '/' + sub))
            fail(QString("cannot create %1/%2").arg(m_folder, sub));
    QFile::setPermissions(m_folder + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program folder is the executable's folder: it reads InitPrg.ini from beside itself.
    if (!QFile::copy(kBinDir + '/' + kService, m_folder + '/' + kService))
        fail(QString("cannot copy %1/%2 to %3").arg(kBinDir, kService, m_folder));
    QFile::setPermissions(
        m_folder + '/' + kService, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(kBinDir + "/tessaly-dbinit", {DbFile()});
    if (!init.waitForFinished(60000) || init.exitStatus() != QProcess::NormalExit || init.exitCode() != 0)
        fail(QString("tessaly-dbinit %1 failed: %2").arg(DbFile(), QString::fromUtf8(init.readAll()).trimmed()));
    m_db = std::make_unique<SchoolDb>(DbFile());
    m_db->AddLine(kLine, "fault", "suite");

    m_sim = std::make_unique<ProviderSim>(scenario);
    writeSettings();

    m_log.setFileName(m_folder + "/gateway.log");
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(QString("cannot write %1: %2").arg(m_log.fileName(), m_log.errorString()));
}

TestBed::~TestBed()
{
    if (GatewayRunning())
        StopGateway();
    SaveProviderLog();
}

QString TestBed::DbFile() const
{
    return m_folder + "/db/school.sqlite";
}

void TestBed::writeSettings()
{
    QFile ini(m_folder + "/InitPrg.ini");
    if (!ini.open(QIODevice::WriteOnly))
        fail(QString("cannot write %1: %2").arg(ini.fileName(), ini.errorString()));
    ini.write("[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n"
              "[Quorvane]\r\nAutoStart=0\r\nReadSec=" +
        QByteArray::number(m_readSec) +
        "\r\n"
        "[Provider]\r\nHost=" +
        m_sim->Host().toUtf8() + "\r\n" + m_retry.IniSection());
}

void TestBed::StartGateway(const QString& note)
{
    if (GatewayRunning())
        fail(QString("the gateway in %1 runs already").arg(m_folder));
    m_log.write(QString("==== %1 %2\n").arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), note).toUtf8());
    m_log.flush();
    m_startOffset = m_log.size();
    m_gateway = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", m_folder + "/tmp");
    env.insert("XDG_CONFIG_HOME", m_folder + "/config");
    env.insert("XDG_RUNTIME_DIR", m_folder + "/run");
    env.insert("TESSALY_SILENT", "1");
    env.insert("TESSALY_PRINT_PDF_DIR", m_folder + "/receipts");
    m_gateway->setProcessEnvironment(env);
    m_gateway->setWorkingDirectory(m_folder);
    m_gateway->setStandardInputFile(QProcess::nullDevice());
    m_gateway->setProcessChannelMode(QProcess::MergedChannels);
    // The disk fault lowers the gateway's file size limit: a write past it must fail with an
    // error, not end the process with SIGXFSZ.
    // It must not outlive the suite, whatever ends the suite.
    m_gateway->setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    QObject::connect(m_gateway.get(), &QProcess::readyReadStandardOutput, [this] { drainGatewayOutput(); });
    m_gateway->start(m_folder + '/' + kService, {});
    if (!m_gateway->waitForStarted(10000))
        fail(QString("%1/%2 did not start: %3").arg(m_folder, kService, m_gateway->errorString()));
}

void TestBed::drainGatewayOutput()
{
    if (!m_gateway)
        return;
    m_log.write(m_gateway->readAllStandardOutput());
    m_log.flush();
}

bool TestBed::GatewayRunning() const
{
    return m_gateway && m_gateway->state() != QProcess::NotRunning;
}

qint64 TestBed::GatewayPid() const
{
    return GatewayRunning() ? m_gateway->processId() : 0;
}

void TestBed::KillGateway()
{
    if (!GatewayRunning())
        return;
    m_gateway->kill();
    m_gateway->waitForFinished(10000);
    drainGatewayOutput();
}

int TestBed::StopGateway()
{
    if (!GatewayRunning())
        return m_gateway && m_gateway->exitStatus() == QProcess::NormalExit ? m_gateway->exitCode() : -1;
    // Its stop handler is set up once it runs: a SIGTERM before that would just end it.
    WaitFor([this] { return Serving() || !GatewayRunning(); }, 30000, 100);
    m_gateway->terminate();
    if (!m_gateway->waitForFinished(30000)) {
        m_log.write("==== did not end within 30 s of SIGTERM: killed\n");
        KillGateway();
        return -1;
    }
    drainGatewayOutput();
    return m_gateway->exitStatus() == QProcess::NormalExit ? m_gateway->exitCode() : -1;
}

bool TestBed::Serving()
{
    drainGatewayOutput();
    QFile f(m_log.fileName());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_startOffset))
        return false;
    return f.readAll().contains("[service] running");
}

int TestBed::GatewayLines(const QString& kind) const
{
    QFile f(m_log.fileName());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray tag = ('[' + kind + ']').toUtf8();
    int n = 0;
    while (!f.atEnd())
        if (f.readLine().contains(tag))
            ++n;
    return n;
}

void TestBed::SaveProviderLog()
{
    const QString copy = m_folder + "/provider-requests.jsonl";
    QFile::remove(copy);
    QFile::copy(m_sim->LogPath(), copy);
}
