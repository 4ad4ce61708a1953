/*
 * Runs a loopback update server for tests. A plain HTTP server and an HTTPS server from
 * cpp-httplib share one route table and one request log, and each listens on its own thread at a
 * free port on 127.0.0.1. TestCa::Get uses the openssl command once per process to make a CA and a
 * server certificate, and SigningKey makes a libsodium signing pair whose detached signatures
 * cover information files. Publish fills the route table with the files, the JSON from
 * InfoFileJson and its signature, then returns the information file's address. Routes may be
 * changed while the servers run, because handle copies a route under m_lock before answering.
 */
#include "UpdateServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>
#include <httplib.h>
#include <sodium.h>
#include <stdexcept>

namespace {
// Runs openssl in `dir` and throws if it does not finish within 60000 ms or exits non-zero. Stdout
// and stderr are merged, so the thrown message carries openssl's own error text.
void run(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(' ').toStdString() + " failed: " + p.readAll().toStdString());
}
}  // namespace

const TestCa& TestCa::Get()
{
    // Function-local statics build the CA once per process. The temporary directory lives until
    // exit, so the PEM paths handed out stay valid for every server a test run creates.
    static QTemporaryDir dir;
    static const TestCa ca = [] {
        const QString d = dir.path();
        // -nodes leaves the private keys unencrypted, so the HTTPS server can load server.key
        // without a passphrase.
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // First a self-signed CA certificate, which clients are given as caFile to trust.
        run(d,
            QStringList {QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                QStringList {QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                    QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Tessaly test CA")});
        // Then a separate server key and a signing request for it.
        run(d,
            QStringList {QStringLiteral("req")} + ec +
                QStringList {QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                    QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        QFile ext(d + QStringLiteral("/ext.cnf"));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        ext.close();
        // Signs the request with the CA. The result only verifies against ca.pem, so each test
        // must trust caFile to reach the HTTPS server.
        run(d,
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")});
        return TestCa {
            d + QStringLiteral("/ca.pem"), d + QStringLiteral("/server.pem"), d + QStringLiteral("/server.key")};
    }();
    return ca;
}

SigningKey::SigningKey()
{
    // sodium_init returns a negative value only on failure, and 1 when libsodium is already
    // initialised, so building several keys in one run is fine.
    if (sodium_init() < 0)
        throw std::runtime_error("sodium_init failed");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    // The public key is kept as base64 text, the form VerifyUpdateSignature takes. The secret key
    // stays raw bytes for Sign.
    publicKeyBase64 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64());
    secretKey = QByteArray(reinterpret_cast<const char*>(sk), sizeof sk);
}

QByteArray SigningKey::Sign(const QByteArray& data) const
{
    // The detached signature has a fixed length of crypto_sign_BYTES and is returned base64
    // encoded, ready to serve as the .sig file.
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long long>(data.size()), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toBase64();
}

UpdateServer::UpdateServer()
{
    const TestCa& ca = TestCa::Get();
    m_http = std::make_unique<httplib::Server>();
    // The HTTPS server loads the certificate and key made by TestCa. is_valid reports whether
    // loading worked, and construction throws otherwise.
    m_https = std::make_unique<httplib::SSLServer>(
        ca.certFile.toLocal8Bit().constData(), ca.keyFile.toLocal8Bit().constData());
    if (!m_https->is_valid())
        throw std::runtime_error("the HTTPS test server could not load its certificate");
    auto bind = [this](httplib::Server& s, bool https) {
        // Every GET path on both servers goes to handle. The https flag records which server saw
        // each request.
        s.Get(".*", [this, https](const httplib::Request& req, httplib::Response& res) { handle(https, &req, &res); });
    };
    bind(*m_http, false);
    bind(*m_https, true);
    // Binding before the listen threads start means the ports are known, and HttpBase and
    // HttpsBase are usable as soon as the constructor returns.
    m_httpPort = m_http->bind_to_any_port("127.0.0.1");
    m_httpsPort = m_https->bind_to_any_port("127.0.0.1");
    m_httpThread = std::thread([this] { m_http->listen_after_bind(); });
    m_httpsThread = std::thread([this] { m_https->listen_after_bind(); });
}

UpdateServer::~UpdateServer()
{
    // Release comes first, so a handler waiting in a hold stops within 50 ms. Without it, stop and
    // join could wait up to about 30 seconds for that loop to end.
    Release();
    m_http->stop();
    m_https->stop();
    m_httpThread.join();
    m_httpsThread.join();
}

QString UpdateServer::HttpBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
}

QString UpdateServer::HttpsBase() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_httpsPort);
}

void UpdateServer::Set(const std::string& path, Route route)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Replaces any route already at this path. The change takes effect for the next request on
    // either server.
    m_routes[path] = std::move(route);
}

void UpdateServer::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_routes.erase(path);
}

std::vector<SeenRequest> UpdateServer::Requests() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // Returns a copy, so the caller can read it while the servers keep appending.
    return m_seen;
}

void UpdateServer::Release()
{
    // m_released is never set back to false, so after one call every later hold on this server
    // ends at once.
    m_released = true;
}

void UpdateServer::handle(bool https, const void* request, void* response)
{
    // The void pointers let the header declare handle without httplib's request and response
    // types. They always point to the objects httplib passed to the lambda in the constructor.
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    Route route;
    bool found = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Every request is logged before the route lookup, so paths that get a 404 still show up
        // in Requests.
        m_seen.push_back({https, req.path, req.get_header_value("Cache-Control"), req.remote_port});
        const auto it = m_routes.find(req.path);
        if (it != m_routes.end()) {
            // The route is copied while the lock is held. The response is then built without the
            // lock, so a slow or held body never blocks Set, Remove or Requests.
            route = it->second;
            found = true;
        }
    }
    if (!found) {
        res.status = 404;
        res.set_content("not here", "text/plain");
        return;
    }
    res.status = route.status;
    if (!route.location.empty())
        res.set_header("Location", route.location);
    // A fixed Last-Modified value. The Requests test expects it as the time passed to FileStart.
    res.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
    if (route.behaviour == Behaviour::Serve) {
        res.set_content(route.body.toStdString(), "application/octet-stream");
        return;
    }
    // The content provider runs after handle returns, so the body is shared with the lambda
    // instead of referring to the local route.
    const auto body = std::make_shared<std::string>(route.body.toStdString());
    const Behaviour behaviour = route.behaviour;
    res.set_content_provider(body->size(), "application/octet-stream",
        [this, body, behaviour](size_t offset, size_t, httplib::DataSink& sink) {
            // Example with a 10-byte body: half is 5, so the call at offset 0 writes bytes 0 to 4.
            // The call at offset 5 then drops, or holds and then drops. A 1-byte body has half 0,
            // so nothing is written before that point.
            const size_t half = body->size() / 2;
            if (offset < half) {
                sink.write(body->data(), half);
                return true;
            }
            if (behaviour == Behaviour::DropHalfway)
                return false;
            // Hold: nothing more until released (bounded, so a broken test cannot hang).
            for (int i = 0; i < 600 && !m_released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Returning false ends the response short of the announced length, once the hold is
            // released or after 600 waits of 50 ms.
            return false;
        });
}

QByteArray InfoFileJson(
    const UpdateServer& server, const QString& version, const std::vector<PublishedFile>& files, const QString& message)
{
    QJsonArray list;
    for (const PublishedFile& f : files) {
        // Example: path "b/c.txt" with no urlPath gives the address HttpBase() + "/files/b/c.txt".
        // Publish uses the same rule, so the JSON names exactly where the file is served.
        const std::string urlPath = f.urlPath.empty() ? "/files/" + f.path.toStdString() : f.urlPath;
        list.append(
            QJsonObject {{QStringLiteral("url"),
                             (f.https ? server.HttpsBase() : server.HttpBase()) + QString::fromStdString(urlPath)},
                {QStringLiteral("path"), f.path}, {QStringLiteral("size"), static_cast<double>(f.content.size())},
                {QStringLiteral("sha256"),
                    QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Sha256).toHex())}});
    }
    QJsonObject doc {{QStringLiteral("version"), version}, {QStringLiteral("files"), list}};
    // The message key is left out entirely when empty, not written as an empty string.
    if (!message.isEmpty())
        doc.insert(QStringLiteral("message"), message);
    return QJsonDocument(doc).toJson();
}

QString Publish(UpdateServer& server, const SigningKey& key, const QString& version,
    const std::vector<PublishedFile>& files, const QString& message, bool https)
{
    for (const PublishedFile& f : files) {
        Route r = f.served;
        // The promised content is filled in only for an untouched 200 route with no body and no
        // redirect, so routes built to fail or redirect keep what the test gave them.
        if (r.status == 200 && r.body.isEmpty() && r.location.empty())
            r.body = f.content;
        server.Set(f.urlPath.empty() ? "/files/" + f.path.toStdString() : f.urlPath, r);
    }
    const QByteArray json = InfoFileJson(server, version, files, message);
    // The information file and its signature are served on both servers. The https flag only
    // chooses the base of the returned address.
    server.Set("/update/info.json", Route {200, json});
    // The signature covers exactly the bytes served as info.json, so any change to that route
    // without a new signature is caught by verification.
    server.Set("/update/info.json.sig", Route {200, key.Sign(json)});
    return (https ? server.HttpsBase() : server.HttpBase()) + QStringLiteral("/update/info.json");
}

std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        // Real directories are listed as "relative/" with empty contents, so empty folders count
        // when two snapshots are compared. Symlinks to directories fall through to the file
        // branch.
        if (fi.isDir() && !fi.isSymLink()) {
            files[root.relativeFilePath(path) + QLatin1Char('/')] = QByteArray();
            continue;
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // std::map keeps the keys sorted, so comparing with an expected map does not depend on the
        // order the iterator walks the folder.
        files[root.relativeFilePath(path)] = f.readAll();
    }
    return files;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    // Missing parent folders are created first, so a nested path like "release/pRep/x.fr3" can be
    // written into an empty folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Throws on a failed open or a short write, so a test stops at setup instead of failing later
    // for an unclear reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
