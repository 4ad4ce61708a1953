#include "platform/linux/LocalSocketSingleInstance.h"
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <cstdio>

namespace {
const QByteArray kActivateRequest = "activate\n";
const int kConnectTimeoutMs = 2000;

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

void warn(const QString& text)
{
    std::fprintf(stderr, "single instance: %s\n", text.toLocal8Bit().constData());
}

// The title may hold any characters; its hash makes a safe and fixed-length file name.
QString basePathFor(const QString& applicationTitle)
{
    const QByteArray name = QStringLiteral("TabcSingleInstance in application %1").arg(applicationTitle).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(32));
    return runtimeFolder() + QStringLiteral("/tessaly-single-") + hash;
}
}

QString LocalSocketSingleInstance::LockFilePathFor(const QString& applicationTitle)
{
    return basePathFor(applicationTitle) + QStringLiteral(".lock");
}

QString LocalSocketSingleInstance::ServerNameFor(const QString& applicationTitle)
{
    return basePathFor(applicationTitle) + QStringLiteral(".sock");
}

LocalSocketSingleInstance::LocalSocketSingleInstance() = default;

LocalSocketSingleInstance::~LocalSocketSingleInstance()
{
    Release();
}

bool LocalSocketSingleInstance::Claim(const QString& applicationTitle, std::function<void()> activateRequested)
{
    Release();
    m_title = applicationTitle;
    m_claimed = true;
    const QString lockPath = LockFilePathFor(applicationTitle);
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Never stale by age: the first copy may run for months. A lock left by a copy that
    // died is still taken over (its process no longer exists).
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            warn(QStringLiteral("cannot use lock file %1 (error %2)").arg(lockPath).arg(int(m_lock->error())));
        return false;
    }
    m_first = true;
    m_activateRequested = std::move(activateRequested);

    const QString name = ServerNameFor(applicationTitle);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that died: safe to remove, since we hold the lock.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        warn(QStringLiteral("cannot listen on %1: %2").arg(name, m_server->errorString()));
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { onNewConnection(); });
    return true;
}

void LocalSocketSingleInstance::Release()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_first)
        m_lock->unlock();
    m_lock.reset();
    m_first = false;
    m_claimed = false;
    m_activateRequested = nullptr;
}

bool LocalSocketSingleInstance::AskFirstToActivate()
{
    if (!m_claimed || m_first)
        return false;
    QLocalSocket socket;
    socket.connectToServer(ServerNameFor(m_title));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivateRequest);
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
    if (request == kActivateRequest && m_activateRequested)
        m_activateRequested();
}
