// tessaly-service under systemd, as a process against the simulator: it says READY=1 on the
// notification socket once its start-up has connected, feeds the watchdog from its event loop at
// half the interval it is given, and says STOPPING=1 when SIGTERM begins the stop; its lines on
// standard error carry the journal's priority prefix and no time stamp of their own.
#include "common/EnvGuard.h"
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A datagram socket the test binds where NOTIFY_SOCKET points; keeps every message it reads.
class NotifySocket {
public:
    NotifySocket()
    {
        m_path = m_dir.path() + QStringLiteral("/notify");
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        const QByteArray p = m_path.toLocal8Bit();
        std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~NotifySocket() { ::close(m_fd); }
    bool Bound() const { return m_bound; }
    QByteArray Path() const { return m_path.toLocal8Bit(); }

    // Reads until `count` messages equal to `state` (one of its lines) have come, or the time is
    // up, or `alive` fails; true when they came.
    bool WaitFor(const QByteArray& state, int count, int timeoutMs, const std::function<bool()>& alive)
    {
        QElapsedTimer t;
        t.start();
        while (Count(state) < count) {
            if (t.elapsed() > timeoutMs || !alive())
                return false;
            pollfd p {m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0)
                m_messages.append(QByteArray(buffer, int(n)));
        }
        return true;
    }
    int Count(const QByteArray& state) const
    {
        int n = 0;
        for (const QByteArray& m : m_messages)
            n += m.split('\n').contains(state) ? 1 : 0;
        return n;
    }
    QByteArray All() const { return m_messages.join(" | "); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
    QList<QByteArray> m_messages;
};

TEST(ServiceNotifyProcess, ReadyWatchdogAndStoppingOnTheNotificationSocket)
{
    NotifySocket socket;
    ASSERT_TRUE(socket.Bound());
    ProviderSim sim;
    ProgramCopy copy(QStringLiteral("tessaly-service"));
    copy.PrepareRunnable(sim);
    // Standard error goes to a file that stands for the journal's stream: JOURNAL_STREAM names it.
    const QString errPath = copy.folder() + QStringLiteral("stderr.txt");
    QFile errFile(errPath);
    ASSERT_TRUE(errFile.open(QIODevice::ReadWrite));
    struct stat st { };
    ASSERT_EQ(::fstat(errFile.handle(), &st), 0);
    QProcess p;
    p.setStandardErrorFile(errPath);
    {
        const EnvGuard notify("NOTIFY_SOCKET", socket.Path());
        // Two seconds: a WATCHDOG=1 every second. WATCHDOG_PID is left out (it would have to
        // be the child's).
        const EnvGuard watchdog("WATCHDOG_USEC", "2000000");
        const EnvGuard journal("JOURNAL_STREAM",
            QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)));
        qunsetenv("WATCHDOG_PID");
        copy.start(p);
    }
    const auto readErr = [&errFile] {
        errFile.seek(0);
        return QString::fromUtf8(errFile.readAll());
    };
    ASSERT_TRUE(p.waitForStarted(5000));
    const auto running = [&p] { return p.state() == QProcess::Running; };

    EXPECT_TRUE(socket.WaitFor("READY=1", 1, 60000, running)) << socket.All().toStdString();
    QString err = readErr();
    // Ready once the start-up is done: its "running" line is written before.
    EXPECT_TRUE(err.contains(QStringLiteral("<6>[service] running\n"))) << err.toStdString();
    EXPECT_EQ(socket.Count("WATCHDOG=1"), 0) << "no watchdog message before the start-up ended";

    // Fed from the event loop at half the interval: at least three in four seconds.
    EXPECT_TRUE(socket.WaitFor("WATCHDOG=1", 3, 4500, running)) << socket.All().toStdString();
    EXPECT_EQ(socket.Count("STOPPING=1"), 0);

    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(socket.WaitFor("STOPPING=1", 1, 20000, [] { return true; })) << socket.All().toStdString();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    EXPECT_EQ(p.exitCode(), 0);
    err = readErr();
    EXPECT_TRUE(err.contains(QStringLiteral("<6>[service] stopped\n"))) << err.toStdString();
    // Every line with a priority prefix, none with a time stamp of its own.
    const QRegularExpression prefixed(QStringLiteral(R"(^<[3467]>\S)"));
    for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(prefixed.match(line).hasMatch()) << line.toStdString();
    EXPECT_FALSE(err.contains(QRegularExpression(QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))))
        << err.toStdString();
}

}  // namespace
