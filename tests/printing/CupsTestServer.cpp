/*
 * Runs a private cupsd for tests and reads its jobs back, and lets a test point libcups at a
 * chosen server. CupsTestServer writes cupsd.conf, cups-files.conf and printers.conf into its
 * temporary folder, starts cupsd, and counts it as running once a connection succeeds. The job
 * queries open a fresh connection on each call, while JobDocument reads the spool folder directly.
 * CupsServerScope saves and clears the three printing variables in its constructor and puts them
 * back in its destructor.
 */
#include "CupsTestServer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The constructor and destructor of CupsServerScope index m_was and m_saved by position in this
// array, so its order must stay fixed.
const char* const kEnv[3] = {"CUPS_SERVER", "LPDEST", "PRINTER"};

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Deleter that makes unique_ptr call httpClose on every return path.
struct HttpClose {
    void operator()(http_t* h) const { httpClose(h); }
};
}

// Binding to port 0 makes the kernel pick a free port, which getsockname then reads back; the
// socket is closed right away, and the result is 0 if any step fails.
int UnusedLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Unlike UnusedLocalPort, this keeps the socket bound and listening but never accepts. Connections
// wait in the backlog of 8 and get no reply. m_port stays 0 if any step fails.
SilentLocalServer::SilentLocalServer()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 8) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        m_port = ntohs(a.sin_port);
}

SilentLocalServer::~SilentLocalServer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CupsTestServer::CupsTestServer(const QStringList& queues)
{
    // Because the folders are given, only /usr/sbin and /sbin are searched, not PATH.
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        m_error = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
        return;
    }
    m_port = UnusedLocalPort();
    const QString root = m_dir.path();
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "ppd"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    // Each hex digit of 0x7777 sets read, write and execute for one class (owner, user, group,
    // other), so anyone may use the temp folder.
    QFile::setPermissions(root + QStringLiteral("/spool/tmp"), QFileDevice::Permissions(0x7777));

    // cupsd listens only on this loopback port. PreserveJobFiles keeps the documents that
    // JobDocument reads. The default policy lets any job's attributes be read.
    QString conf = QStringLiteral(
        "Listen 127.0.0.1:%1\nLogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
        "PreserveJobFiles Yes\nPreserveJobHistory Yes\nMaxJobs 0\n"
        "<Location />\nOrder allow,deny\nAllow from 127.0.0.1\n</Location>\n"
        "<Policy default>\nJobPrivateAccess all\nJobPrivateValues none\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                       .arg(m_port);
    QString files = QStringLiteral(
        "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
        "DataDir /usr/share/cups\nServerBin /usr/lib/cups\nAccessLog %1/log/access_log\n"
        "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\n")
                        .arg(root);
    QString printers;
    // For queues {"A","B"} this gives <DefaultPrinter A> with PrinterId 1, then <Printer B> with
    // PrinterId 2. An empty list writes an empty printers.conf, so there is no default.
    for (int i = 0; i < queues.size(); ++i)
        printers += QStringLiteral("<%1 %2>\nPrinterId %3\nInfo test queue\nDeviceURI file:///dev/null\n"
                                   "State Idle\nAccepting Yes\nShared No\n</%1>\n")
                        .arg(i == 0 ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer"), queues[i])
                        .arg(i + 1);
    if (!writeFile(root + QStringLiteral("/cupsd.conf"), conf) ||
        !writeFile(root + QStringLiteral("/cups-files.conf"), files) ||
        !writeFile(root + QStringLiteral("/printers.conf"), printers)) {
        m_error = QStringLiteral("cannot write the cupsd configuration in %1").arg(root);
        return;
    }

    // The channels are merged so that the readAll on failure holds both stdout and stderr.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f, cupsd stays in the foreground, so QProcess tracks the daemon itself.
    m_cupsd.start(cupsd,
        {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
            root + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd did not start: %1").arg(m_cupsd.errorString());
        return;
    }
    // Ready once it accepts a connection; a cupsd that ends tells why in its error log.
    QElapsedTimer waited;
    waited.start();
    // The loop tries every 50 ms for up to 30 s, and each connect waits at most 1000 ms. It stops
    // early once the process has exited.
    while (waited.elapsed() < 30000) {
        if (m_cupsd.state() != QProcess::Running)
            break;
        std::unique_ptr<http_t, HttpClose> http(
            httpConnect2("127.0.0.1", m_port, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr));
        if (http) {
            m_running = true;
            return;
        }
        QThread::msleep(50);
    }
    // If the log cannot be opened, readAll yields nothing and only the process output is reported.
    QFile log(root + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("cupsd on port %1 did not answer: %2 %3")
                  .arg(m_port)
                  .arg(QString::fromLocal8Bit(m_cupsd.readAll()), QString::fromLocal8Bit(log.readAll().right(2000)));
}

CupsTestServer::~CupsTestServer()
{
    // If cupsd is still running, it first gets terminate() with 10 s to end, then kill().
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

QString CupsTestServer::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QList<int> CupsTestServer::Jobs() const
{
    QList<int> ids;
    std::unique_ptr<http_t, HttpClose> http(
        httpConnect2("127.0.0.1", m_port, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr));
    if (!http)
        return ids;
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes completed jobs as well as pending ones. The ids are then sorted
    // ascending.
    const int count = cupsGetJobs2(http.get(), &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        ids << jobs[i].id;
    cupsFreeJobs(count, jobs);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QByteArray CupsTestServer::JobDocument(int job) const
{
    // The name is d, the job id padded to five digits, then -001. For example, job 7 reads
    // spool/d00007-001, and a missing file gives an empty array.
    QFile f(QStringLiteral("%1/spool/d%2-001").arg(m_dir.path()).arg(job, 5, 10, QLatin1Char('0')));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString CupsTestServer::JobAttribute(int job, const char* name) const
{
    std::unique_ptr<http_t, HttpClose> http(
        httpConnect2("127.0.0.1", m_port, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr));
    if (!http)
        return QString();
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QStringLiteral("ipp://127.0.0.1:%1/jobs/%2").arg(m_port).arg(job).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest takes ownership of request, so only the response is deleted below.
    ipp_t* response = cupsDoRequest(http.get(), request, "/");
    QString value;
    // IPP_TAG_ZERO matches the attribute whatever its value tag. The text is cut to fit 1024
    // bytes.
    if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        char text[1024];
        ippAttributeString(a, text, sizeof text);
        value = QString::fromUtf8(text);
    }
    ippDelete(response);
    return value;
}

// Each variable's set state is recorded apart from its value, so one set to an empty value is
// restored as set.
CupsServerScope::CupsServerScope(const QString& server)
{
    for (int i = 0; i < 3; ++i) {
        m_was[i] = qEnvironmentVariableIsSet(kEnv[i]);
        m_saved[i] = qgetenv(kEnv[i]);
        qunsetenv(kEnv[i]);
    }
    qputenv("CUPS_SERVER", server.toLocal8Bit());
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again
}

CupsServerScope::~CupsServerScope()
{
    for (int i = 0; i < 3; ++i) {
        if (m_was[i])
            qputenv(kEnv[i], m_saved[i]);
        else
            qunsetenv(kEnv[i]);
    }
    cupsSetServer(nullptr);
}
