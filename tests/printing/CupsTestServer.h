#pragma once
// A printing system of the test's own: cupsd on 127.0.0.1 (a free port) in a scratch folder,
// with raw queues that keep every job as it was sent, so a test can read back the document and
// the job's options. Needs the cupsd program (Debian cups-daemon); Running() says whether it
// started, Error() why not.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CupsTestServer {
public:
    // The queues by name; the first is the default destination. No queue: no default either.
    explicit CupsTestServer(const QStringList& queues);
    // Ends the cupsd this object started.
    ~CupsTestServer();
    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    bool Running() const { return m_running; }
    QString Error() const { return m_error; }
    QString Address() const;  // "127.0.0.1:<port>", for CUPS_SERVER

    // The jobs the server has had, oldest first, by id.
    QList<int> Jobs() const;
    // The document of a job, byte for byte as the server got it.
    QByteArray JobDocument(int job) const;
    // One attribute of a job as text ("job-name", "copies", "media", "document-format"...);
    // empty when the job does not have it.
    QString JobAttribute(int job, const char* name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
};

// Points libcups of this process at `server` ("host:port" or a socket path) while it lives,
// with no printer chosen by the environment (LPDEST, PRINTER).
class CupsServerScope {
public:
    explicit CupsServerScope(const QString& server);
    ~CupsServerScope();
    CupsServerScope(const CupsServerScope&) = delete;
    CupsServerScope& operator=(const CupsServerScope&) = delete;

private:
    QByteArray m_saved[3];
    bool m_was[3];
};

// A TCP port on 127.0.0.1 that nothing listens on (it was free a moment ago).
int UnusedLocalPort();

// A server on 127.0.0.1 that takes connections and never says a word.
class SilentLocalServer {
public:
    SilentLocalServer();
    ~SilentLocalServer();
    SilentLocalServer(const SilentLocalServer&) = delete;
    SilentLocalServer& operator=(const SilentLocalServer&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
