/*
 * Runs one gateway process from its own folder and keeps gateway.log, the process's merged console
 * output, so the suite can query it. The constructor prepares the folder and the binary copy,
 * WriteSettings puts InitPrg.ini beside the copy, and Start launches it with a private
 * environment. The readyRead and finished handlers append output and an end line to the log
 * whenever the event loop or a wait call delivers them. Kill, Freeze, Resume and Stop act on the
 * current QProcess; m_frozen tracks only the SIGSTOP sent here. SaidSinceStart and Serving read
 * back the log past m_startOffset, which Start sets.
 */
#include "GatewayProcess.h"

#include "TestBed.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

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

GatewayProcess::GatewayProcess(const QString& folder) : m_folder(QDir(folder).absolutePath())
{
    // mkpath also succeeds when the folder exists already, so an existing folder is accepted.
    for (const char* sub : {"tmp", "run", "config", "receipts"})
        if (!QDir().mkpath(m_folder + '/' + sub))
            fail(QString("cannot create %1/%2").arg(m_folder, sub));
    // Start points XDG_RUNTIME_DIR here, and the XDG base directory rules want that folder
    // accessible by its owner alone (0700).
    QFile::setPermissions(m_folder + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program folder is the executable's folder: it reads InitPrg.ini from beside itself.
    if (!QFile::copy(kBinDir + '/' + kService, m_folder + '/' + kService))
        fail(QString("cannot copy %1/%2 to %3").arg(kBinDir, kService, m_folder));
    // QFile::copy above does not overwrite, so a folder that already holds tessaly-service makes
    // construction throw; the copy is then made owner-executable.
    QFile::setPermissions(
        m_folder + '/' + kService, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_log.setFileName(m_folder + "/gateway.log");
    // Append keeps the sections of earlier runs; each Start adds its own headed section.
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(QString("cannot write %1: %2").arg(m_log.fileName(), m_log.errorString()));
}

GatewayProcess::~GatewayProcess()
{
    // Stop resumes a frozen gateway first, so a frozen one is still ended by SIGTERM.
    if (Running())
        Stop();
}

void GatewayProcess::WriteSettings(const QByteArray& ini)
{
    QFile file(m_folder + "/InitPrg.ini");
    // WriteOnly truncates any earlier InitPrg.ini; a short write counts as a failure like a failed
    // open.
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
        fail(QString("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void GatewayProcess::Start(const QString& note)
{
    // Only one process at a time: a second Start while one runs throws instead of replacing it.
    if (Running())
        fail(QString("the gateway in %1 runs already").arg(m_folder));
    m_log.write(QString("==== %1 %2\n").arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), note).toUtf8());
    m_log.flush();
    // Taken after the header is flushed, so SaidSinceStart sees the gateway's output and not the
    // header with its note.
    m_startOffset = m_log.size();
    m_frozen = false;
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", m_folder + "/tmp");
    env.insert("XDG_CONFIG_HOME", m_folder + "/config");
    env.insert("XDG_RUNTIME_DIR", m_folder + "/run");
    env.insert("TESSALY_SILENT", "1");
    env.insert("TESSALY_PRINT_PDF_DIR", m_folder + "/receipts");
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(m_folder);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Standard error joins standard output, so the single read in drainOutput gets both.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The disk fault lowers the gateway's file size limit: a write past it must fail with an
    // error, not end the process with SIGXFSZ.
    // It must not outlive the suite, whatever ends the suite.
    m_process->setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { drainOutput(); });
    QObject::connect(m_process.get(), &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
        // Drains first so the last output lands above the end line.
        drainOutput();
        m_log.write(QString("==== %1 ended: %2\n")
                        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                            status == QProcess::NormalExit ? QString("exit code %1").arg(code)
                                                           : QString("crashed or killed (signal %1)").arg(code))
                        .toUtf8());
        m_log.flush();
    });
    m_process->start(m_folder + '/' + kService, {});
    // This only confirms the launch; the gateway's own start-up is checked later through Serving.
    if (!m_process->waitForStarted(10000))
        fail(QString("%1/%2 did not start: %3").arg(m_folder, kService, m_process->errorString()));
}

void GatewayProcess::drainOutput()
{
    if (!m_process)
        return;
    m_log.write(m_process->readAllStandardOutput());
    m_log.flush();
}

bool GatewayProcess::Running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 GatewayProcess::Pid() const
{
    return Running() ? m_process->processId() : 0;
}

void GatewayProcess::Kill()
{
    if (!Running())
        return;
    m_process->kill();
    // waitForFinished also delivers finished, so the end line is written before Kill returns.
    m_process->waitForFinished(10000);
    m_frozen = false;
    drainOutput();
}

void GatewayProcess::Freeze()
{
    // m_frozen is set only when the signal was sent; a failed kill(2) leaves it unchanged.
    if (!Running() || ::kill(pid_t(m_process->processId()), SIGSTOP) != 0)
        return;
    m_frozen = true;
    // The signal is delivered on its own time: wait until the process stands ("T" in its stat).
    const QString stat = QString("/proc/%1/stat").arg(m_process->processId());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) {
        QFile f(stat);
        // The stat file is gone once the process is, which also ends the wait.
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray line = f.readAll();
        // The state letter follows the command name in parentheses; the last ')' is used because
        // the name may contain one. For "4711 (tessaly-service) T 1 ...", end is the ')' and end +
        // 2 the 'T'; lowercase 't' is a tracing stop.
        const qsizetype end = line.lastIndexOf(')');
        if (end >= 0 && end + 2 < line.size() && (line[end + 2] == 'T' || line[end + 2] == 't'))
            return;
        // Polls every 200 µs for up to 2 s; if T never shows, Freeze returns with m_frozen still
        // set.
        QThread::usleep(200);
    }
}

void GatewayProcess::Resume()
{
    if (Running() && ::kill(pid_t(m_process->processId()), SIGCONT) == 0)
        m_frozen = false;
}

int GatewayProcess::Stop()
{
    if (!Running())
        return m_process && m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    // A stopped process would not act on SIGTERM until continued.
    if (m_frozen)
        Resume();
    // Its stop handler is set up once it runs: a SIGTERM before that would just end it.
    WaitFor([this] { return Serving() || !Running(); }, 30000, 100);
    m_process->terminate();
    // If it has not ended within 30 s of SIGTERM, a note goes to the log, the process is killed
    // and Stop returns -1.
    if (!m_process->waitForFinished(30000)) {
        m_log.write("==== did not end within 30 s of SIGTERM: killed\n");
        Kill();
        return -1;
    }
    drainOutput();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

bool GatewayProcess::Serving()
{
    // Only output since the last Start is searched, so an earlier run's line does not count.
    return SaidSinceStart("[service] running");
}

bool GatewayProcess::SaidSinceStart(const QByteArray& text)
{
    drainOutput();
    QFile f(m_log.fileName());
    // A separate read handle on the same file, opened after the drain so it sees the latest bytes.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_startOffset))
        return false;
    return f.readAll().contains(text);
}

qint64 GatewayProcess::LogSize() const
{
    // QFileInfo gives 0 while the log does not exist, so an offset taken then covers the whole log
    // later.
    return QFileInfo(m_folder + "/Logs/tessaly.log").size();
}

bool GatewayProcess::LoggedAfter(qint64 offset, const QByteArray& text) const
{
    QFile f(m_folder + "/Logs/tessaly.log");
    return f.open(QIODevice::ReadOnly) && f.seek(offset) && f.readAll().contains(text);
}

int GatewayProcess::Lines(const QString& kind) const
{
    QFile f(m_log.fileName());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Counts over all of gateway.log, every start included; a line counts once however often the
    // tag occurs. For "error" the tag is "[error]".
    const QByteArray tag = ('[' + kind + ']').toUtf8();
    int n = 0;
    while (!f.atEnd())
        if (f.readLine().contains(tag))
            ++n;
    return n;
}
