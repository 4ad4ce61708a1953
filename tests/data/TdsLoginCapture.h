#pragma once
// A stand-in for SQL Server on 127.0.0.1 that takes logins and nothing more: it answers the
// client's pre-login with "encryption not supported", reads the LOGIN7 packet, keeps the user
// name and the password exactly as the client sent them (decoded from the wire), and closes
// the connection. The driver then reports a failed login; the test reads what arrived.
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

class TdsLoginCapture {
public:
    struct Login {
        QString user;
        QString password;
    };

    TdsLoginCapture();  // listens on a free port; the thread serves until destruction
    ~TdsLoginCapture();
    TdsLoginCapture(const TdsLoginCapture&) = delete;
    TdsLoginCapture& operator=(const TdsLoginCapture&) = delete;

    int Port() const { return m_port; }
    // Every login received so far, oldest first.
    QList<Login> Logins() const;
    // The ENCRYPTION option of every pre-login received so far, oldest first (TDS: 0 off but
    // the login encrypted when the server supports it, 1 on, 2 not supported, 3 required).
    QList<int> PreLoginEncryption() const;

private:
    void serve();
    void serveConnection(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    mutable std::mutex m_mutex;
    QList<Login> m_logins;
    QList<int> m_encryption;
    std::thread m_thread;
};
