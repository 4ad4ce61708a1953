#include "components/TQlxSingleInstance.h"
#include "util/Environment.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>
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
    std::fprintf(stderr, "TQlxSingleInstance: %s\n", text.toLocal8Bit().constData());
}

// The title may hold any characters; its hash makes a safe and fixed-length file name.
QString basePathFor(const QString& applicationTitle)
{
    const QByteArray name = QStringLiteral("TabcSingleInstance in application %1").arg(applicationTitle).toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(32));
    return runtimeFolder() + QStringLiteral("/tessaly-single-") + hash;
}
}

QString TQlxSingleInstance::LockFilePathFor(const QString& applicationTitle)
{
    return basePathFor(applicationTitle) + QStringLiteral(".lock");
}

TQlxSingleInstance::TQlxSingleInstance(const QString& applicationTitle, QObject* parent)
    : QObject(parent), m_base(basePathFor(applicationTitle))
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: the first copy may run for months. A lock left by a copy that
    // died is still taken over (its process no longer exists).
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            warn(QStringLiteral("cannot use lock file %1 (error %2)").arg(lockFilePath()).arg(int(m_lock->error())));
        return;
    }
    m_first = true;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that died: safe to remove, since we hold the lock.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName()))
        warn(QStringLiteral("cannot listen on %1: %2").arg(serverName(), m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &TQlxSingleInstance::onNewConnection);
}

TQlxSingleInstance::~TQlxSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_first)
        m_lock->unlock();
}

bool TQlxSingleInstance::AskFirstInstanceToActivate() const
{
    if (m_first)
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivateRequest);
    const bool written = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return written;
}

void TQlxSingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto handle = [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == kActivateRequest)
                emit activateRequested();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();  // the request may have arrived with the connection
    }
}

void TQlxSingleInstance::BringWindowForward(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized() || !window->isVisible())
        window->showNormal();
    QWidget* target = window;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && modal->isVisible() && modal->isEnabled())
        target = modal;
    if (DisplaylessRun())
        return;
    target->raise();
    target->activateWindow();
}
