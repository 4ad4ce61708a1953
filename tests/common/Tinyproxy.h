/*
 * Starts a throwaway tinyproxy for a test and stops it when the object goes. The constructor finds
 * the binary, picks a port, writes a configuration into the temporary directory, starts the
 * process and polls the port. Any early return leaves running false. The destructor sends SIGTERM,
 * then SIGKILL if the process has not ended after five seconds.
 */
#pragma once
// A real HTTP proxy for tests: tinyproxy in the foreground on a free port of 127.0.0.1 with basic
// authentication, stopped by its PID. `running` stays false when tinyproxy is not installed.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>

class Tinyproxy {
public:
    explicit Tinyproxy(const QString& user, const QString& password)
    {
        const QString exe = QStandardPaths::findExecutable("tinyproxy");
        if (exe.isEmpty())
            return;
        {
            // Binding to port 0 lets the system pick a free port. The probe server closes at the
            // end of this block, so tinyproxy can bind the same port.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        const QString conf = dir.filePath("tinyproxy.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QString("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nLogLevel Critical\n"
                        "BasicAuth %2 %3\nAllow 127.0.0.1\n")
                    .arg(port)
                    .arg(user, password)
                    .toUtf8());
        f.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(exe, {"-d", "-c", conf});
        if (!process.waitForStarted(5000))
            return;
        // Polls every 50 ms for up to five seconds until the port accepts a connection, because a
        // started process is not yet necessarily listening.
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(50)) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200)) {
                running = true;
                return;
            }
        }
    }
    ~Tinyproxy()
    {
        const qint64 pid = process.processId();
        if (process.state() != QProcess::NotRunning && pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            if (!process.waitForFinished(5000)) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                process.waitForFinished(5000);
            }
        }
    }
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    bool running = false;
};
