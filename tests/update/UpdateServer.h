#pragma once
// An update server for the tests: plain HTTP and HTTPS (certificate of a test CA made for the
// run) on 127.0.0.1, serving published updates from memory and noting every request.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
class SSLServer;
}

// The test CA and a server certificate for 127.0.0.1 signed by it, made once per run.
struct TestCa {
    QString caFile;  // the CA certificate (PEM), to trust
    QString certFile;
    QString keyFile;
    static const TestCa& Get();
};

// A key pair of the test's own.
struct SigningKey {
    SigningKey();
    QString publicKeyBase64;
    QByteArray secretKey;
    QByteArray Sign(const QByteArray& data) const;  // base64 of the detached signature
};

enum class Behaviour {
    Serve,
    DropHalfway,  // sends half the body of a full Content-Length, then closes the connection
    HoldHalfway,  // sends half the body, then waits until Release()
};

struct Route {
    int status = 200;
    QByteArray body;
    std::string location;  // for a redirect
    Behaviour behaviour = Behaviour::Serve;
};

struct SeenRequest {
    bool https = false;
    std::string path;
    std::string cacheControl;
    int remotePort = 0;
};

class UpdateServer {
public:
    UpdateServer();
    ~UpdateServer();

    QString HttpBase() const;  // "http://127.0.0.1:PORT"
    QString HttpsBase() const;

    // Serves `route` at `path` on both servers.
    void Set(const std::string& path, Route route);
    void Remove(const std::string& path);
    std::vector<SeenRequest> Requests() const;
    // Ends every hold.
    void Release();

private:
    void handle(bool https, const void* request, void* response);

    std::unique_ptr<httplib::Server> m_http;
    std::unique_ptr<httplib::SSLServer> m_https;
    std::thread m_httpThread;
    std::thread m_httpsThread;
    int m_httpPort = 0;
    int m_httpsPort = 0;
    mutable std::mutex m_lock;
    std::map<std::string, Route> m_routes;
    std::vector<SeenRequest> m_seen;
    std::atomic<bool> m_released {false};
};

// A file of a published update.
struct PublishedFile {
    QString path;  // in the information file
    QByteArray content;  // what the information file promises
    std::string urlPath;  // where the server has it; empty: "/files/" + path
    Route served;  // what the server gives for it (body defaults to `content` when left empty
                   // with status 200 and Serve)
    bool https = false;
};

// Writes the information file for `files`, signs it with `key`, and serves both (and the files)
// at "/update/info.json" and "/update/info.json.sig". Returns the information file's address.
QString Publish(UpdateServer& server, const SigningKey& key, const QString& version,
    const std::vector<PublishedFile>& files, const QString& message = QString(), bool https = false);
// The same information file text as Publish writes, for tests that change it.
QByteArray InfoFileJson(const UpdateServer& server, const QString& version, const std::vector<PublishedFile>& files,
    const QString& message);

// Every file under `folder` (hidden ones too) by relative path, with its contents.
std::map<QString, QByteArray> Snapshot(const QString& folder);
void WriteFile(const QString& path, const QByteArray& content);
