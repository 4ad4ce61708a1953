// What the programs write to standard error (the journal under systemd) is masked as the log
// is: a registered password inside a provider's fault text reaches none of the outputs.
#include "common/StandardErrorCapture.h"
#include "components/OperatorEcho.h"
#include "updater/CheckUpdateCommand.h"
#include "util/Log.h"
#include "util/OperatorLine.h"
#include <QFile>
#include <QTextStream>
#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    // Binding to port 0 lets the system pick a free loopback port. The port is read back and the
    // socket closed, so nothing listens there and a connection to it is expected to be refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One way the programs write to standard error, named so that SCOPED_TRACE can tell a failing
// output apart.
struct Output {
    const char* name;
    std::function<void(const QString& text)> write;
};
}

TEST(StandardErrorMasking, NoOutputShowsARegisteredSecret)
{
    const QString secret = QStringLiteral("Pw-9fKq2x7");
    // The password is registered with the log's masking before anything writes it. The fault text
    // holds it between other words, ahead of a CRLF line break.
    Log::AddSecret(secret);
    const QString fault = QStringLiteral("SOAP fault soap:Server: login refused for school/%1\r\ntry again").arg(secret);
    // With TESSALY_NO_ECHO cleared, the window echo writes to standard error, and two of the
    // outputs depend on it.
    qunsetenv("TESSALY_NO_ECHO");
    ASSERT_TRUE(OperatorEchoActive()) << "the window echoes only on the offscreen platform";
    // Routes Qt's own messages through the same masking, which the qWarning output needs.
    MaskQtMessages();

    const std::vector<Output> outputs = {
        {"operator line of an error", [](const QString& t) { WriteOperatorLine(QStringLiteral("error"), t); }},
        {"window echo of a status text", [](const QString& t) { EchoOperatorText(QStringLiteral("status"), t); }},
        {"window echo of a balloon", [](const QString& t) { EchoOperatorText(QStringLiteral("balloon"), t); }},
        {"start-up failure line",
            [](const QString& t) { WriteProgramLine(QStringLiteral("Tessaly"), QStringLiteral("start-up failed: ") + t); }},
        {"Qt's warning", [](const QString& t) { qWarning().noquote() << t; }},
        {"--check-update failure line",
            [secret](const QString&) {
                // This output ignores the fault text. It places the secret in the address of a
                // refused port, so the failure line written by RunCheckUpdateCommand carries the
                // address, and that address contains "refused" for the check below.
                UpdaterConfig config;
                config.infoFileUrl = QStringLiteral("http://127.0.0.1:%1/refused/%2/info.txt")
                                         .arg(closedPort())
                                         .arg(secret);
                config.currentVersion = QStringLiteral("5.22.0");
                QTextStream out(stderr);
                RunCheckUpdateCommand(config, out);
            }},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        QString written;
        {
            // The capture is closed before the checks, so gtest's own messages are not taken in
            // with the output.
            StandardErrorCapture capture;
            o.write(fault);
            written = capture.Text();
        }
        // Finding "refused" shows that the output reached standard error; otherwise an output that
        // wrote nothing would pass the secret check.
        EXPECT_TRUE(written.contains(QStringLiteral("refused"))) << "nothing was written: " << written.toStdString();
        EXPECT_FALSE(written.contains(secret)) << written.toStdString();
    }
}
