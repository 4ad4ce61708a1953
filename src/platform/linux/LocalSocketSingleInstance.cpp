#include "platform/linux/LocalSocketSingleInstance.h"
#include "util/Log.h"
#include "util/Paths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QByteArray kActivateRequest = "activate\n";
const QByteArray kQuitRequest = "quit\n";
const int kConnectTimeoutMs = 2000;
const QString kCopySuffix = QStringLiteral(".copy");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The title may hold any characters; the hash of the object's name makes a safe, fixed-length
// file name.
QString basePathFor(const QString& objectName)
{
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(objectName.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return Paths::RuntimeFolder() + QStringLiteral("tessaly-single-") + hash;
}

QString instanceName(const QString& applicationTitle)
{
    return QStringLiteral("TabcSingleInstance in application ") + applicationTitle;
}

QString semaphoreName(const QString& applicationTitle)
{
    return QStringLiteral("TabcSingleInstance Semaphore in application ") + applicationTitle;
}

int openFile(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
}

// True when another open file holds the lock of `path` (its copy runs); a file whose lock is
// free belongs to a copy that ended and is removed.
bool heldByARunningCopy(const QString& path)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held)
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
    return held;
}
}

QString LocalSocketSingleInstance::LockFilePathFor(const QString& applicationTitle)
{
    return basePathFor(instanceName(applicationTitle)) + QStringLiteral(".lock");
}

QString LocalSocketSingleInstance::ServerNameFor(const QString& applicationTitle)
{
    return basePathFor(instanceName(applicationTitle)) + QStringLiteral(".sock");
}

QString LocalSocketSingleInstance::CountFolderFor(const QString& applicationTitle)
{
    return basePathFor(semaphoreName(applicationTitle)) + QStringLiteral(".count");
}

LocalSocketSingleInstance::LocalSocketSingleInstance() = default;

LocalSocketSingleInstance::~LocalSocketSingleInstance()
{
    Release();
    LeaveCount();
}

bool LocalSocketSingleInstance::Claim(const QString& applicationTitle, RequestHandler onRequest)
{
    Release();
    m_title = applicationTitle;
    m_claimed = true;
    const QString lockPath = LockFilePathFor(applicationTitle);
    // Never through a link planted at its name.
    const int fd = openFile(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW);
    if (fd < 0) {
        Log::Warning(QStringLiteral("single instance: cannot open lock file %1: %2").arg(lockPath, systemError()));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            Log::Warning(QStringLiteral("single instance: cannot lock %1: %2").arg(lockPath, systemError()));
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    m_onRequest = std::move(onRequest);

    const QString name = ServerNameFor(applicationTitle);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that died: safe to remove, since we hold the lock.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        Log::Warning(QStringLiteral("single instance: cannot listen on %1: %2").arg(name, m_server->errorString()));
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { onNewConnection(); });
    return true;
}

void LocalSocketSingleInstance::Release()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);  // lets go of the lock
        m_lockFd = -1;
    }
    m_claimed = false;
    m_onRequest = nullptr;
}

bool LocalSocketSingleInstance::AskFirstToActivate()
{
    return ask(kActivateRequest);
}

bool LocalSocketSingleInstance::AskFirstToQuit()
{
    return ask(kQuitRequest);
}

bool LocalSocketSingleInstance::ask(const QByteArray& request)
{
    if (!m_claimed || m_lockFd >= 0)
        return false;
    QLocalSocket socket;
    socket.connectToServer(ServerNameFor(m_title));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(request);
    const bool written = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return written;
}

void LocalSocketSingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { handleRequest(socket); });
        handleRequest(socket);  // the request may have arrived with the connection
    }
}

void LocalSocketSingleInstance::handleRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine())
        return;
    const QByteArray request = socket->readLine();
    socket->disconnectFromServer();
    if (!m_onRequest)
        return;
    if (request == kActivateRequest)
        m_onRequest(Request::Activate);
    else if (request == kQuitRequest)
        m_onRequest(Request::Quit);
}

bool LocalSocketSingleInstance::JoinCount(const QString& applicationTitle)
{
    LeaveCount();
    const QString folder = CountFolderFor(applicationTitle);
    if (!QDir().mkpath(folder)) {
        Log::Warning(QStringLiteral("single instance: cannot create count folder %1").arg(folder));
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The file is locked under a name that counting ignores, then renamed into place, so a
    // count never sees a file of a running copy unlocked.
    const QString unique = QStringLiteral("%1-%2").arg(::getpid()).arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString pending = folder + QStringLiteral("/.") + unique;
    const QString path = folder + QLatin1Char('/') + unique + kCopySuffix;
    const int fd = openFile(pending, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
        ::rename(QFile::encodeName(pending).constData(), QFile::encodeName(path).constData()) != 0) {
        Log::Warning(QStringLiteral("single instance: cannot join the count in %1: %2").arg(folder, systemError()));
        if (fd >= 0) {
            ::unlink(QFile::encodeName(pending).constData());
            ::close(fd);
        }
        return false;
    }
    m_countFd = fd;
    m_countFile = path;
    return true;
}

int LocalSocketSingleInstance::CountCopies()
{
    if (m_countFd < 0)
        return 1;
    const QDir folder(QFileInfo(m_countFile).absolutePath());
    int running = 0;
    for (const QString& name : folder.entryList({QLatin1Char('*') + kCopySuffix}, QDir::Files))
        if (heldByARunningCopy(folder.filePath(name)))
            ++running;
    return qMax(running, 1);
}

void LocalSocketSingleInstance::LeaveCount()
{
    if (m_countFd < 0)
        return;
    ::unlink(QFile::encodeName(m_countFile).constData());
    ::close(m_countFd);
    m_countFd = -1;
    m_countFile.clear();
}
