// tessaly-provider-sim: a sandbox SMS provider on 127.0.0.1, driven by a JSON scenario.
//   tessaly-provider-sim [--port N] [--scenario FILE] [--log FILE]
// The first line on standard output is "listening on 127.0.0.1:PORT".
#include "SimProvider.h"
#include "util/CommandLine.h"

#include <httplib.h>

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

// Copies only what the simulator reads. wsdlQuery is set when any query parameter is named "wsdl"
// in any case, so "?WSDL" counts too.
SimRequest toSimRequest(const httplib::Request& req)
{
    SimRequest r;
    r.method = QString::fromStdString(req.method);
    r.path = QString::fromStdString(req.path);
    for (const auto& [key, value] : req.params)
        if (QString::fromStdString(key).compare("wsdl", Qt::CaseInsensitive) == 0)
            r.wsdlQuery = true;
    r.body = QByteArray::fromStdString(req.body);
    r.host = QString::fromStdString(req.get_header_value("Host"));
    // Only these four headers are carried over, and only when present, so a missing header stays
    // distinguishable from an empty one.
    for (const char* h : {"SOAPAction", "Content-Type", "User-Agent", "Via"})
        if (req.has_header(h))
            r.headers[h] = QString::fromStdString(req.get_header_value(h));
    return r;
}

// The delay runs on the server thread handling this request, before the status is set, so that
// connection stalls for the whole delay.
void toResponse(const SimReply& reply, httplib::Response& res)
{
    if (reply.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    res.status = reply.status;
    if (reply.drop) {
        // Promise an answer, then close the connection before any of it is sent.
        res.set_content_provider(1024, "text/xml", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

}  // namespace

// Parses the options, binds the socket, builds the provider and routes every request to it. It
// then prints the ready line and blocks in listen.
int main(int argc, char** argv)
{
    ProgramCommandLine line(QStringLiteral("tessaly-provider-sim"),
        QStringLiteral("tessaly-provider-sim [--port N] [--scenario FILE] [--log FILE]"),
        QStringLiteral("A sandbox SMS provider on 127.0.0.1: the four service descriptions and every operation,\n"
                       "driven by a JSON scenario. The first line on standard output is\n"
                       "\"listening on 127.0.0.1:PORT\"."),
        QStringLiteral("  --port N       port on 127.0.0.1 (default 8093; 0 takes any free port)\n"
                       "  --scenario F   JSON scenario, read again whenever it changes\n"
                       "  --log F        one JSON line per request (passwords masked)"));
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("N"), QStringLiteral("8093"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption logOption(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    line.parser.addOptions({portOption, scenarioOption, logOption});
    if (const std::optional<int> rc = line.Parse(argc, argv))
        return *rc;
    bool portOk = false;
    const int port = line.parser.value(portOption).toInt(&portOk);  // 8093: the gateway's default Host
    // Port 0 is allowed and means "any free port", which is handled below.
    if (!portOk || port < 0 || port > 65535)
        return line.UsageError(QStringLiteral("the port '%1' is not a number from 0 to 65535").arg(line.parser.value(portOption)));
    const QString scenario = line.parser.value(scenarioOption);
    const QString logPath = line.parser.value(logOption);

    httplib::Server server;
    server.set_payload_max_length(8 * 1024 * 1024);
    int boundPort = port;
    if (port == 0) {
        // Returns the port actually chosen. That port is what the ready line reports, so a caller
        // using --port 0 learns it from standard output.
        boundPort = server.bind_to_any_port("127.0.0.1");
        if (boundPort <= 0) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
            return 1;
        }
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }

    try {
        // Static, so the capture-less lambda can reach it and it lives until exit. It is built
        // inside the try, so any std::exception from its constructor ends the program with status
        // 1.
        static SimProvider provider(scenario, logPath, static_cast<quint16>(boundPort));
        const auto handle = [](const httplib::Request& req, httplib::Response& res) {
            toResponse(provider.Handle(toSimRequest(req)), res);
        };
        // GET and POST on every path go to the same handler, and the provider decides by path and
        // query what to answer.
        server.Get(".*", handle);
        server.Post(".*", handle);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // Printed only after the bind has succeeded and the provider has been built. The flush lets a
    // parent reading the pipe see the line before listen blocks.
    std::printf("listening on 127.0.0.1:%d\n", boundPort);
    std::fflush(stdout);
    // Blocks until the server stops, and returns 1 if listening fails.
    return server.listen_after_bind() ? 0 : 1;
}
