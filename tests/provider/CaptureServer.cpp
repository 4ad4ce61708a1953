#include "CaptureServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <strings.h>

// Header names are compared without regard to case, so "content-type" finds "Content-Type"; the
// first match in the multimap wins, and a missing header gives an empty string.
std::string CapturedRequest::Header(const std::string& name) const
{
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0)
            return v;
    return {};
}

CaptureServer::CaptureServer() : m_server(std::make_unique<httplib::Server>())
{
    // The lambda copies status, body and delay out under the lock and releases it before sleeping,
    // so a delayed answer does not block SetAnswer, Requests or another request.
    const auto capture = [this](const httplib::Request& req, httplib::Response& res) {
        int status;
        QByteArray body;
        int delay;
        {
            std::lock_guard<std::mutex> g(m_lock);
            CapturedRequest c {req.method, req.path, {}, req.body};
            for (const auto& h : req.headers)
                c.headers.insert(h);
            // Every request is recorded, GET included, before the reply is chosen.
            m_requests.push_back(c);
            // GET ignores SetAnswer (status 200, the description, no delay); the other routed
            // method, POST, takes the stored answer.
            const bool get = req.method == "GET";
            status = get ? 200 : m_status;
            body = get ? m_description : m_answer;
            delay = get ? 0 : m_delayMs;
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        res.status = status;
        res.set_content(body.toStdString(), "text/xml; charset=utf-8");
    };
    m_server->Get(".*", capture);
    m_server->Post(".*", capture);
    // bind_to_any_port picks a free port, and a value of 0 or below means binding failed, so
    // construction throws before any thread starts.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("capture server cannot listen on 127.0.0.1");
    m_description = Description(Host());
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    for (int i = 0; i < 500 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

CaptureServer::~CaptureServer()
{
    // stop only ends listen_after_bind once the server is running, which the constructor's wait
    // ensures; join then waits for the thread.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString CaptureServer::Host() const
{
    return QString("http://127.0.0.1:%1").arg(m_port);
}

// Applies to POSTs handled after the call; a delayMs of 0 or below answers at once.
void CaptureServer::SetAnswer(int status, const QByteArray& body, int delayMs)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_status = status;
    m_answer = body;
    m_delayMs = delayMs;
}

void CaptureServer::SetDescription(const QByteArray& wsdl)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_description = wsdl;
}

std::vector<CapturedRequest> CaptureServer::Requests() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests;
}

std::vector<CapturedRequest> CaptureServer::Posts() const
{
    // Filters a snapshot from Requests, so the lock is held only while copying.
    std::vector<CapturedRequest> out;
    for (const CapturedRequest& r : Requests())
        if (r.method == "POST")
            out.push_back(r);
    return out;
}

QByteArray CaptureServer::Description(const QString& endpointBase)
{
    // Each of the three services gets two ports: port+"Soap12", a SOAP 1.2 address at "/wrong",
    // and the plain port, a SOAP 1.1 address at "/endpoint", so the path a client posts to shows
    // which port it chose.
    QString services;
    for (const auto& [service, port] : {std::pair {"SmsService2", "SmsService2Soap"},
             std::pair {"BoxService", "BoxServiceSoap"}, std::pair {"InboxService", "InboxServiceSoap"}})
        services += QString("<wsdl:service name=\"%1\"><wsdl:port name=\"%2Soap12\" binding=\"tns:x\">"
                            "<soap12:address location=\"%3/wrong\"/></wsdl:port>"
                            "<wsdl:port name=\"%2\" binding=\"tns:x\"><soap:address location=\"%3/endpoint\"/>"
                            "</wsdl:port></wsdl:service>")
                        .arg(service, port, endpointBase);
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
                   "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
                   "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" xmlns:tns=\"urn:t\">%1"
                   "</wsdl:definitions>")
        .arg(services)
        .toUtf8();
}

QByteArray CaptureServer::Answer(const QString& ns, const QString& op, const QString& resultXml)
{
    // For ns "urn:t", op "GetMessageID" and resultXml "77" the body is <GetMessageIDResponse
    // xmlns="urn:t"><GetMessageIDResult>77</GetMessageIDResult></GetMessageIDResponse>; resultXml
    // goes in unescaped, so it may carry markup.
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                   "<%2Response xmlns=\"%1\"><%2Result>%3</%2Result></%2Response></soap:Body></soap:Envelope>")
        .arg(ns, op, resultXml)
        .toUtf8();
}
