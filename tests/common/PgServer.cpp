/*
 * Starts a throwaway PostgreSQL cluster for one test. It finds the newest installed server,
 * initialises a cluster in the scratch folder, starts the server on a loopback port, then waits
 * until an ODBC connection succeeds. Any failure ends the setup early and leaves its text in
 * m_problem instead of throwing. As root, server programs run as the postgres account through
 * setpriv.
 */
#include "common/PgServer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {
// The newest installed server's programs.
QString serverBinDir()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The sort is numeric, so "16" comes after "9"; a folder name that is not a number counts as
    // 0.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(dir + QStringLiteral("/postgres")))
            return dir;
    }
    return {};
}

// Listening on port 0 makes the system pick a port; 0 is returned when listening fails.
int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}
}

PgServer::PgServer()
{
    const QString bin = serverBinDir();
    if (bin.isEmpty()) {
        m_problem = QStringLiteral("no PostgreSQL server under /usr/lib/postgresql (install postgresql)");
        return;
    }
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no scratch folder");
        return;
    }
    if (geteuid() == 0) {
        // The server refuses to run as root; its account owns the scratch folder.
        const QString chown = run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), m_dir.path()});
        if (!chown.isEmpty()) {
            m_problem = chown;
            return;
        }
    }
    const QString data = m_dir.path() + QStringLiteral("/data");
    // Trust authentication for user tessaly lets OdbcText connect without a password; --no-sync
    // skips flushing to disk.
    const QString init = run(bin + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tessaly"), QStringLiteral("--auth=trust"),
            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
    if (!init.isEmpty()) {
        m_problem = init;
        return;
    }
    m_port = freePort();
    const QStringList args = asServerUser(bin + QStringLiteral("/postgres"),
        {QStringLiteral("-D"), data, QStringLiteral("-k"), m_dir.path(), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
            QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-c"), QStringLiteral("fsync=off")});
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(args.first(), args.mid(1));
    if (!m_server.waitForStarted(10000)) {
        m_problem = QStringLiteral("postgres did not start: ") + m_server.errorString();
        return;
    }
    QElapsedTimer t;
    t.start();
    // Probes every 200 ms for up to 60 s; the first successful open returns from the constructor
    // with m_problem still empty.
    while (t.elapsed() < 60000) {
        {
            // The handle lives in its own block and is cleared before removeDatabase, so no copy
            // of the connection is left when Qt removes it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pg-probe"));
            db.setDatabaseName(OdbcText());
            const bool ok = db.open();
            db.close();
            if (ok) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("pg-probe"));
                return;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg-probe"));
        // A server that has ended will never answer, so its merged output becomes the problem
        // text.
        if (m_server.state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("postgres ended: ") + QString::fromLocal8Bit(m_server.readAll());
            return;
        }
        QThread::msleep(200);
    }
    m_problem = QStringLiteral("postgres did not accept connections within 60 s");
}

PgServer::~PgServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // A fast shutdown: SIGINT to the server's own PID.
    ::kill(pid_t(m_server.processId()), SIGINT);
    // Waits 30 s for the shutdown, then kills and waits up to 5 s more.
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString PgServer::OdbcText() const
{
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=postgres;Uid=tessaly;").arg(m_port);
}

QStringList PgServer::asServerUser(const QString& program, const QStringList& args) const
{
    if (geteuid() != 0)
        return QStringList {program} + args;
    // setpriv runs the program in its own place, so the PID we hold is the server's.
    return QStringList {QStringLiteral("setpriv"), QStringLiteral("--reuid=postgres"), QStringLiteral("--regid=postgres"),
               QStringLiteral("--clear-groups"), program} +
        args;
}

QString PgServer::run(const QString& program, const QStringList& args)
{
    // Only chown is run directly, as root; every other program goes through asServerUser.
    const QStringList full = program == QLatin1String("chown") ? QStringList {program} + args : asServerUser(program, args);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(full.first(), full.mid(1));
    // A timeout, crash or nonzero exit gives a text naming the program and its output; success
    // gives an empty string.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll()).trimmed());
    return {};
}
