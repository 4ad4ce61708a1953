#include "TdsLoginCapture.h"
#include <QByteArray>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr quint8 kPreLogin = 0x12;
constexpr quint8 kLogin7 = 0x10;
constexpr quint8 kReply = 0x04;
constexpr int kReadWaitMs = 5000;

// Reads exactly n bytes; false when the peer closes or stays silent too long.
bool readExactly(int fd, char* out, qsizetype n)
{
    qsizetype done = 0;
    while (done < n) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, kReadWaitMs) != 1)
            return false;
        const ssize_t got = ::recv(fd, out + done, size_t(n - done), 0);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// One TDS message (its packets joined): the packet type and the payload.
bool readMessage(int fd, quint8* type, QByteArray* payload)
{
    payload->clear();
    for (;;) {
        char header[8];
        if (!readExactly(fd, header, 8))
            return false;
        *type = quint8(header[0]);
        const int length = (quint8(header[2]) << 8) | quint8(header[3]);
        if (length < 8)
            return false;
        QByteArray body(length - 8, Qt::Uninitialized);
        if (!readExactly(fd, body.data(), body.size()))
            return false;
        payload->append(body);
        if (header[1] & 0x01)  // end of message
            return true;
    }
}

// The pre-login answer: only the encryption option, "not supported" (2), so the login
// packet comes in the clear.
QByteArray preLoginAnswer()
{
    const QByteArray options = QByteArray::fromRawData("\x01\x00\x06\x00\x01\xff\x02", 7);
    QByteArray packet;
    packet.append(char(kReply)).append(char(0x01));
    const int length = 8 + int(options.size());
    packet.append(char(length >> 8)).append(char(length & 0xff));
    packet.append(4, '\0');  // channel, packet number, window
    packet[6] = 1;
    packet.append(options);
    return packet;
}

quint16 le16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// A text field of LOGIN7 (offset and length in UTF-16 units at `at`), with the password
// scrambling undone when `scrambled`: each byte had its nibbles swapped and was XORed with 0xA5.
QString loginText(const QByteArray& login, int at, bool scrambled)
{
    const int offset = le16(login, at);
    const int units = le16(login, at + 2);
    if (offset + units * 2 > login.size())
        return QString();
    QByteArray bytes = login.mid(offset, units * 2);
    if (scrambled)
        for (char& c : bytes) {
            const quint8 x = quint8(c) ^ 0xA5;
            c = char(quint8((x << 4) | (x >> 4)));
        }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), units);
}
}

TdsLoginCapture::TdsLoginCapture()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0)
        return;
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
}

TdsLoginCapture::~TdsLoginCapture()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

QList<TdsLoginCapture::Login> TdsLoginCapture::Logins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

void TdsLoginCapture::serve()
{
    while (!m_stop) {
        pollfd p {m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        serveConnection(fd);
        ::close(fd);
    }
}

void TdsLoginCapture::serveConnection(int fd)
{
    quint8 type = 0;
    QByteArray payload;
    if (!readMessage(fd, &type, &payload) || type != kPreLogin)
        return;
    // The option list: token, offset and length (big-endian) each, up to 0xFF.
    for (qsizetype i = 0; i + 5 <= payload.size() && quint8(payload[i]) != 0xFF; i += 5) {
        const int offset = (quint8(payload[i + 1]) << 8) | quint8(payload[i + 2]);
        if (quint8(payload[i]) == 0x01 && offset < payload.size()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_encryption.append(quint8(payload[offset]));
        }
    }
    const QByteArray answer = preLoginAnswer();
    if (::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) != answer.size())
        return;
    if (!readMessage(fd, &type, &payload) || type != kLogin7 || payload.size() < 48)
        return;
    // After the fixed part (36 bytes): host name, user name, password, each offset and length.
    Login login {loginText(payload, 40, false), loginText(payload, 44, true)};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logins.append(login);
}

QList<int> TdsLoginCapture::PreLoginEncryption() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_encryption;
}
