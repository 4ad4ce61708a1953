#pragma once
// A small HTTP server on 127.0.0.1 for the provider tests: it serves one service description
// (all three provider services, each with its endpoint on this server) for any GET and answers
// every POST with a canned answer, keeping each request for inspection.
#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

struct CapturedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::string Header(const std::string& name) const;
};

class CaptureServer {
public:
    CaptureServer();
    ~CaptureServer();

    int Port() const { return m_port; }
    QString Host() const;
    // The answer to every following POST.
    void SetAnswer(int status, const QByteArray& body, int delayMs = 0);
    // Replaces the description served for GET (default: all three services on this server).
    void SetDescription(const QByteArray& wsdl);
    std::vector<CapturedRequest> Requests() const;
    std::vector<CapturedRequest> Posts() const;

    // A description with the three services, every endpoint at `endpointBase` + "/endpoint".
    static QByteArray Description(const QString& endpointBase);
    // A SOAP 1.1 answer envelope "<op>Response/<op>Result" holding `resultXml`, in namespace ns.
    static QByteArray Answer(const QString& ns, const QString& op, const QString& resultXml);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::vector<CapturedRequest> m_requests;
    int m_status = 200;
    QByteArray m_answer;
    int m_delayMs = 0;
    QByteArray m_description;
};
