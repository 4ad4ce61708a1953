// tessaly-update-sign: what a maker needs to publish an update.
//   keygen SECRET_FILE                        make a key pair; the secret key goes to SECRET_FILE
//                                             (mode 600, never overwritten), the public key to
//                                             standard output (the value of PublicKey)
//   info VERSION BASE_URL FOLDER OUT [MESSAGE]  write the information file OUT for every file
//                                             under FOLDER (url BASE_URL/path, size, sha256)
//   sign SECRET_FILE INFO_FILE                write INFO_FILE.sig
//   verify PUBLIC_KEY INFO_FILE               check INFO_FILE.sig and the file's contents
#include "updater/UpdateErrors.h"
#include "util/CommandLine.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdateSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstdio>
#include <sodium.h>

namespace {

// Prints the message with the tool's prefix to standard error and returns 1, so each command can
// end with "return fail(...)".
int fail(const QString& text)
{
    std::fprintf(stderr, "tessaly-update-sign: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Returns false only when the file cannot be opened, and then leaves *data unchanged.
bool readAll(const QString& path, QByteArray* data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

// The key pair is made before the file is opened, so a refused open still ends with status 1 and
// prints nothing.
int keygen(const QString& secretFile)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    QFile f(secretFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("%1 exists or cannot be written; it is never overwritten").arg(secretFile));
    // Limits the new file to owner read and write.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray secret = QByteArray(reinterpret_cast<const char*>(sk), sizeof sk).toBase64();
    // The raw secret bytes are cleared once their base64 copy has been made.
    sodium_memzero(sk, sizeof sk);
    // The count includes the trailing newline, so a short write is reported as a failure.
    if (f.write(secret + '\n') != secret.size() + 1 || !f.flush())
        return fail(QStringLiteral("%1 could not be written").arg(secretFile));
    // The public key is printed only after the secret file has been written and flushed.
    std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64().constData());
    return 0;
}

// Builds the information JSON with a version, a sorted file list and an optional message, checks
// it with ParseUpdateInfo, and only then writes OUT.
int info(const QString& version, QString baseUrl, const QString& folder, const QString& out, const QString& message)
{
    while (baseUrl.endsWith(QLatin1Char('/')))
        baseUrl.chop(1);
    const QDir root(folder);
    if (!root.exists())
        return fail(QStringLiteral("the folder %1 does not exist").arg(folder));
    QStringList paths;
    // Recurses into subfolders and includes hidden files. Each result is made relative to FOLDER,
    // with '/' as the separator.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    // Sorting keeps the order of the file list the same from run to run for the same folder.
    paths.sort();
    QJsonArray files;
    for (const QString& path : paths) {
        // A single path rejected by SafeRelativePath stops the run before OUT is written.
        if (!SafeRelativePath(path))
            return fail(QStringLiteral("the path \"%1\" cannot be published").arg(path));
        QFile f(root.filePath(path));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1 cannot be read").arg(f.fileName()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Streams the open file through the hash without loading it whole.
        hash.addData(&f);
        QStringList encoded;
        // Each segment is encoded on its own so the '/' separators survive. For example, "my
        // docs/a b.txt" becomes "my%20docs/a%20b.txt".
        for (const QString& part : path.split(QLatin1Char('/')))
            encoded << QString::fromLatin1(QUrl::toPercentEncoding(part));
        files.append(QJsonObject {{QStringLiteral("url"), baseUrl + QLatin1Char('/') + encoded.join(QLatin1Char('/'))},
            {QStringLiteral("path"), path}, {QStringLiteral("size"), static_cast<double>(f.size())},
            {QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex())}});
    }
    QJsonObject doc {{QStringLiteral("version"), version}, {QStringLiteral("files"), files}};
    // An empty MESSAGE, including one that was not given, leaves the "message" key out.
    if (!message.isEmpty())
        doc.insert(QStringLiteral("message"), message);
    const QByteArray json = QJsonDocument(doc).toJson(QJsonDocument::Indented);
    try {
        // The generated JSON goes through ParseUpdateInfo, and any TessalyError it throws stops
        // the run before OUT is touched.
        ParseUpdateInfo(json);
    } catch (const TessalyError& e) {
        return fail(e.text());
    }
    QFile o(out);
    // Unlike keygen's secret file, OUT is overwritten when it exists.
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate) || o.write(json) != json.size() || !o.flush())
        return fail(QStringLiteral("%1 could not be written").arg(out));
    std::printf("%s: version %s, %lld files\n", out.toLocal8Bit().constData(), version.toLocal8Bit().constData(),
        static_cast<long long>(files.size()));
    return 0;
}

// Signs the exact bytes of INFO_FILE, so any later change to the file, even whitespace, makes the
// signature fail.
int sign(const QString& secretFile, const QString& infoFile)
{
    QByteArray secretText, data;
    if (!readAll(secretFile, &secretText))
        return fail(QStringLiteral("%1 cannot be read").arg(secretFile));
    if (!readAll(infoFile, &data))
        return fail(QStringLiteral("%1 cannot be read").arg(infoFile));
    // Surrounding whitespace, such as keygen's trailing newline, is trimmed before decoding. A key
    // of the wrong length is refused before any signing.
    QByteArray sk = DecodeStrictBase64(secretText.trimmed());
    if (sk.size() != crypto_sign_SECRETKEYBYTES)
        return fail(QStringLiteral("%1 does not hold a secret key made by keygen").arg(secretFile));
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long long>(data.size()), reinterpret_cast<const unsigned char*>(sk.constData()));
    // The decoded secret is cleared as soon as the signature exists.
    sodium_memzero(sk.data(), static_cast<size_t>(sk.size()));
    // The .sig file holds only base64 text with no trailing newline, and replaces any earlier
    // .sig.
    const QByteArray text = QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toBase64();
    QFile o(infoFile + QStringLiteral(".sig"));
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate) || o.write(text) != text.size() || !o.flush())
        return fail(QStringLiteral("%1 could not be written").arg(o.fileName()));
    std::printf("%s\n", o.fileName().toLocal8Bit().constData());
    return 0;
}

// The signature is checked before the contents are parsed. A TessalyError from either step becomes
// the error message and status 1.
int verify(const QString& publicKey, const QString& infoFile)
{
    QByteArray data, sig;
    if (!readAll(infoFile, &data) || !readAll(infoFile + QStringLiteral(".sig"), &sig))
        return fail(QStringLiteral("%1 or its .sig cannot be read").arg(infoFile));
    try {
        VerifyUpdateSignature(data, sig, publicKey);
        const UpdateInfo info = ParseUpdateInfo(data);
        std::printf("good signature: version %s, %lld files\n", info.version.toLocal8Bit().constData(),
            static_cast<long long>(info.files.size()));
    } catch (const TessalyError& e) {
        return fail(e.text());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    ProgramCommandLine line(QStringLiteral("tessaly-update-sign"),
        QStringLiteral("tessaly-update-sign keygen SECRET_FILE\n"
                       "tessaly-update-sign info VERSION BASE_URL FOLDER OUT [MESSAGE]\n"
                       "tessaly-update-sign sign SECRET_FILE INFO_FILE\n"
                       "tessaly-update-sign verify PUBLIC_KEY INFO_FILE"),
        QStringLiteral("What a maker needs to publish an update: keygen makes a key pair (the secret key into\n"
                       "SECRET_FILE, never overwritten; the public key on standard output), info writes the\n"
                       "information file OUT for every file under FOLDER, sign writes INFO_FILE.sig, verify\n"
                       "checks a signed information file."));
    if (const std::optional<int> rc = line.Parse(argc, argv, 1, 6))
        return *rc;
    // libsodium must be initialised before keygen or sign call into it, and a failure here stops
    // every command.
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium could not be initialised"));
    const QStringList args = line.parser.positionalArguments();
    const QString command = args.value(0);
    // Each command runs only with its exact argument count, and anything else falls through to the
    // usage error.
    if (command == QLatin1String("keygen") && args.size() == 2)
        return keygen(args[1]);
    if (command == QLatin1String("info") && (args.size() == 5 || args.size() == 6))
        return info(args[1], args[2], args[3], args[4], args.value(5));
    if (command == QLatin1String("sign") && args.size() == 3)
        return sign(args[1], args[2]);
    if (command == QLatin1String("verify") && args.size() == 3)
        return verify(args[1], args[2]);
    return line.UsageError(QStringLiteral("unknown command or wrong number of arguments"));
}
