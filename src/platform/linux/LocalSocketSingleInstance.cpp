#include "platform/linux/LocalSocketSingleInstance.h"
#include "util/Log.h"
#include "util/Paths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray kActivateRequest = "activate\n";
const QByteArray kQuitRequest = "quit\n";
const int kConnectTimeoutMs = 2000;
const int kListenBacklog = 8;
// A request is one short line; a peer that sends more is cut off.
const qsizetype kMaxRequest = 64;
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

// The address of the socket at `path`; false when the path is too long for one.
bool socketAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address->sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// Waits until `fd` is ready for `events` or the time runs out.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p {fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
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

// A peer of the first copy: a later copy that connected to ask something.
struct LocalSocketSingleInstance::Peer {
    int fd = -1;
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Peer()
    {
        // Possibly inside the notifier's own signal: it goes once that has returned.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
        ::close(fd);
    }
};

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

    listen(ServerNameFor(applicationTitle));
    return true;
}

void LocalSocketSingleInstance::Release()
{
    stopListening();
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
    sockaddr_un address;
    if (!socketAddress(ServerNameFor(m_title), &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, kConnectTimeoutMs)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    qsizetype written = 0;
    while (connected && written < request.size()) {
        const ssize_t n = ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
        if (n > 0)
            written += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, kConnectTimeoutMs))
            continue;
        else
            break;
    }
    ::close(fd);
    return connected && written == request.size();
}

void LocalSocketSingleInstance::listen(const QString& path)
{
    sockaddr_un address;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || !socketAddress(path, &address)) {
        Log::Warning(QStringLiteral("single instance: cannot listen on %1: %2").arg(path, systemError()));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // A socket file left by a copy that died: safe to remove, since we hold the lock. The
    // socket is made with no access for others, as the runtime folder it lives in.
    ::unlink(address.sun_path);
    const mode_t oldMask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd, kListenBacklog) != 0) {
        Log::Warning(QStringLiteral("single instance: cannot listen on %1: %2").arg(path, systemError()));
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_socketPath = path;
    m_listener = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_listener.get(), &QSocketNotifier::activated, m_listener.get(), [this] { onNewConnection(); });
}

void LocalSocketSingleInstance::stopListening()
{
    m_peers.clear();
    if (m_listener) {
        // Possibly inside its own signal (a request that ends the program): it goes once that
        // has returned.
        m_listener->setEnabled(false);
        m_listener.release()->deleteLater();
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
        m_listenFd = -1;
        m_socketPath.clear();
    }
}

void LocalSocketSingleInstance::onNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Peer* p = peer.get();
        QObject::connect(p->notifier.get(), &QSocketNotifier::activated, p->notifier.get(), [this, p] { readFrom(p); });
        m_peers.push_back(std::move(peer));
        readFrom(p);  // the request may have arrived with the connection
    }
}

void LocalSocketSingleInstance::readFrom(Peer* peer)
{
    char buffer[kMaxRequest];
    bool ended = false;
    for (;;) {
        const ssize_t n = ::recv(peer->fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            peer->received.append(buffer, n);
            if (peer->received.size() > kMaxRequest || peer->received.contains('\n'))
                break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ended = n == 0 || errno != EAGAIN;
            break;
        }
    }
    const qsizetype lineEnd = peer->received.indexOf('\n');
    if (lineEnd < 0 && !ended && peer->received.size() <= kMaxRequest)
        return;  // more to come
    const QByteArray request = lineEnd < 0 ? QByteArray() : peer->received.left(lineEnd + 1);
    // The peer is done with: closed before the handler runs, which may end the program.
    std::erase_if(m_peers, [peer](const std::unique_ptr<Peer>& p) { return p.get() == peer; });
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
