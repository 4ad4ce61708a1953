// The updater's parts on their own: versions, the information file, signatures, requests, the
// maker's tool.
#include "UpdateServer.h"

#include "components/TFrmSMSHistory.h"
#include "update/ProgramVersion.h"
#include "updater/RestartProgram.h"
#include "updater/UpdateCheck.h"
#include "updater/UpdateSignature.h"
#include "updater/UpgradeRun.h"
#include "updater/Version.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Versions, CompareByNumberPartByPart)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"5.10.0", "5.9.3", 1},
        {"5.9.3", "5.10.0", -1},
        {"5.22.0", "5.22.0", 0},
        {"5.9", "5.9.0", 0},
        {"5.9.0.1", "5.9", 1},
        {"6", "5.99.99", 1},
        {"05.010", "5.10", 0},
    };
    for (const Case& c : cases) {
        const auto a = ParseVersion(QString::fromLatin1(c.a));
        const auto b = ParseVersion(QString::fromLatin1(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const int r = CompareVersions(*a, *b);
        // Maps any sign of the comparison to -1, 0 or 1, so only the order is checked and not the
        // size of the difference. The cases show that missing trailing parts count as zero and
        // that leading zeros do not matter.
        EXPECT_EQ((r > 0) - (r < 0), c.order) << c.a << " vs " << c.b;
    }
    // Each of these must fail to parse: empty parts, letters, prefixes, suffixes, a sign, blanks,
    // and a version of nine parts.
    for (const char* bad : {"", "5..1", "5.x", "v5.1", "5.1-beta", " . ", "1.2.3.4.5.6.7.8.9", "-1.2"})
        EXPECT_FALSE(ParseVersion(QString::fromLatin1(bad))) << bad;
}

TEST(Versions, TheProgramsVersionIsTheNewestOfTheChangeHistory)
{
    EXPECT_EQ(ProgramVersion(), QStringLiteral("5.22.0"));
    // The program's version must match the newest heading in its own change history text.
    EXPECT_EQ(NewestVersionInHistory(TFrmSMSHistory::HistoryText()), QStringLiteral("5.22.0"));
    // Newest by number, wherever it stands, with the older heading forms too.
    const QString history =
        QStringLiteral("نسخه 5.9 - 94/11/11\n\n1. a\n****\nنسخه 5.10.0   95/03/03\n\nنسخه 5.4 - 93/06/10\n");
    EXPECT_EQ(NewestVersionInHistory(history), QStringLiteral("5.10.0"));
    // A numbered change line that contains the heading word is not a heading, so no version is
    // found and the result is an empty string.
    EXPECT_EQ(NewestVersionInHistory(QStringLiteral("1. نسخه 9.0 is a change line\n")), QString());
}

TEST(InformationFile, SafeRelativePaths)
{
    // Accepted paths come back unchanged. ".hidden" and "a..b" show that only whole "." or ".."
    // segments are refused, not dots inside names.
    for (const char* ok : {"Tessaly", "pRep/BoofeFish.fr3", "Help/a b/c.html", ".hidden", "a..b"})
        EXPECT_EQ(SafeRelativePath(QString::fromUtf8(ok)), QString::fromUtf8(ok)) << ok;
    // Refused: empty paths, absolute and drive paths, "." or ".." segments, empty segments, a
    // trailing slash, backslashes and control characters.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a/..", "..", "./x", "a/./b", "a//b", "a/",
             "C:/Windows/x", "c:x", "a\\..\\b", "a\\b", "a\nb"})
        EXPECT_FALSE(SafeRelativePath(QString::fromUtf8(bad))) << bad;
}

TEST(InformationFile, ReadsTheContract)
{
    const QByteArray json = R"({"version": "5.23.0", "message": "پيام", "files": [
        {"url": "https://example.test/dl/Tessaly", "path": "Tessaly", "size": 123456,
         "sha256": "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF"}]})";
    const UpdateInfo info = ParseUpdateInfo(json);
    EXPECT_EQ(info.version, QStringLiteral("5.23.0"));
    EXPECT_EQ(info.message, QStringLiteral("پيام"));
    ASSERT_EQ(info.files.size(), 1);
    EXPECT_EQ(info.files[0].url, QStringLiteral("https://example.test/dl/Tessaly"));
    EXPECT_EQ(info.files[0].path, QStringLiteral("Tessaly"));
    EXPECT_EQ(info.files[0].size, 123456);
    EXPECT_EQ(info.files[0].sha256.toHex(), "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
}

TEST(InformationFile, RefusesWhatIsNotTheContract)
{
    const char* hash = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    // The url, path and size are put into the JSON exactly as given, so cases can pass
    // non-strings, null or numbers that are out of range. Only the hash is always quoted.
    const auto file = [hash](const char* url, const char* path, const char* size, const char* sha = nullptr) {
        return QStringLiteral(R"({"url": %1, "path": %2, "size": %3, "sha256": "%4"})")
            .arg(QString::fromUtf8(url), QString::fromUtf8(path), QString::fromUtf8(size),
                QString::fromLatin1(sha ? sha : hash));
    };
    const auto doc = [](const QString& version, const QString& files) {
        return QStringLiteral(R"({"version": %1, "files": [%2]})").arg(version, files).toUtf8();
    };
    struct Case {
        const char* name;
        QByteArray json;
        RefusalKind kind;
    };
    const QString good = file("\"https://a.test/x\"", "\"x\"", "1");
    const Case cases[] = {
        {"not JSON", "{\"version\": ", RefusalKind::Malformed},
        {"an array", "[]", RefusalKind::Malformed},
        {"no version", QByteArray(R"({"files": []})"), RefusalKind::Malformed},
        {"version not a number", doc("\"5.x\"", good), RefusalKind::Malformed},
        {"no files", QByteArray(R"({"version": "5.23.0"})"), RefusalKind::Malformed},
        {"ftp url", doc("\"5.23.0\"", file("\"ftp://a.test/x\"", "\"x\"", "1")), RefusalKind::Malformed},
        {"file url", doc("\"5.23.0\"", file("\"file:///etc/passwd\"", "\"x\"", "1")), RefusalKind::Malformed},
        {"negative size", doc("\"5.23.0\"", file("\"https://a.test/x\"", "\"x\"", "-1")), RefusalKind::Malformed},
        {"fractional size", doc("\"5.23.0\"", file("\"https://a.test/x\"", "\"x\"", "1.5")), RefusalKind::Malformed},
        {"size as text", doc("\"5.23.0\"", file("\"https://a.test/x\"", "\"x\"", "\"1\"")), RefusalKind::Malformed},
        {"short hash", doc("\"5.23.0\"", file("\"https://a.test/x\"", "\"x\"", "1", "0011")), RefusalKind::Malformed},
        {"hash not hex",
            doc("\"5.23.0\"",
                file("\"https://a.test/x\"", "\"x\"", "1",
                    "zz112233445566778899aabbccddeeff00112233445566778899aabbccddeeff")),
            RefusalKind::Malformed},
        {"one path twice", doc("\"5.23.0\"", good + "," + file("\"https://a.test/y\"", "\"X\"", "1")),
            RefusalKind::Malformed},
        {"path with ..", doc("\"5.23.0\"", file("\"https://a.test/x\"", "\"a/../../x\"", "1")),
            RefusalKind::UnsafePath},
        {"absolute path", doc("\"5.23.0\"", file("\"https://a.test/x\"", "\"/x\"", "1")), RefusalKind::UnsafePath},
        {"no path", doc("\"5.23.0\"", file("\"https://a.test/x\"", "null", "1")), RefusalKind::UnsafePath},
    };
    // Each case must throw UpdateRefused of the expected kind. Any other exception escapes the
    // loop and fails the test.
    for (const Case& c : cases) {
        try {
            ParseUpdateInfo(c.json);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const UpdateRefused& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.text().toStdString();
        }
    }
}

TEST(Signature, OnlyTheMakersKeyOverTheExactBytes)
{
    const SigningKey maker;
    const QByteArray data = "{\"version\": \"5.23.0\", \"files\": []}";
    const QByteArray sig = maker.Sign(data);
    EXPECT_NO_THROW(VerifyUpdateSignature(data, sig, maker.publicKeyBase64));
    // A trailing line break after the base64 signature is still accepted.
    EXPECT_NO_THROW(VerifyUpdateSignature(data, sig + "\r\n", maker.publicKeyBase64));
    QByteArray flipped = sig;
    // Changing one base64 character changes the decoded signature bytes while keeping them valid
    // base64.
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray sig;
        QString key;
    };
    // Every case must be refused as BadSignature: a wrong key, changed data, a changed or cut
    // signature, and keys or signatures that do not decode.
    const Case cases[] = {
        {"another key", data, sig, SigningKey().publicKeyBase64},
        {"one byte more", data + " ", sig, maker.publicKeyBase64},
        {"changed signature", data, flipped, maker.publicKeyBase64},
        {"empty signature", data, "", maker.publicKeyBase64},
        {"signature not base64", data, "not base64 at all!", maker.publicKeyBase64},
        {"short signature", data, sig.left(40), maker.publicKeyBase64},
        {"key not base64", data, sig, QStringLiteral("###")},
        {"short key", data, sig, QStringLiteral("AAAA")},
    };
    for (const Case& c : cases)
        try {
            VerifyUpdateSignature(c.data, c.sig, c.key);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const UpdateRefused& e) {
            EXPECT_EQ(e.kind(), RefusalKind::BadSignature) << c.name;
        }
}

TEST(Signature, TheBuiltInKeyIsAPublicKey)
{
    // The built-in key must decode strictly to 32 bytes, the length of a libsodium signing public
    // key.
    EXPECT_EQ(DecodeStrictBase64(BuiltInUpdatePublicKey().toLatin1()).size(), 32);
}

class Recorder : public UpgradeEvents {
public:
    // Records each file's path as it starts, and the time passed for it. The Requests test
    // compares that time with the server's Last-Modified header.
    void FileStart(const UpdateFile& f, int, int, const QDateTime& t) override
    {
        started << f.path;
        times << t;
    }
    void Progress(const UpgradeProgress& p) override { progress.push_back(p); }
    void FileDone(const UpdateFile& f) override { done << f.path; }
    void LostFile(const UpdateFile& f, long) override { lost << f.path; }
    QStringList started, done, lost;
    QList<QDateTime> times;
    std::vector<UpgradeProgress> progress;
};

TEST(Requests, BypassCachesAndKeepTheConnection)
{
    UpdateServer server;
    SigningKey key;
    QTemporaryDir dir;
    const QByteArray big(300000, 'b');
    // Three files plus the information file and its signature make the five requests expected
    // below.
    const QString url = Publish(server, key, QStringLiteral("5.23.0"),
        {{QStringLiteral("a.bin"), big}, {QStringLiteral("b/c.txt"), "c"}, {QStringLiteral("d.txt"), "d"}});
    UpdaterConfig config {url, key.publicKeyBase64, dir.path() + "/", QStringLiteral("5.22.0"), {}};
    UpdateHttpSession http(config.http);
    const CheckResult check = CheckForUpdate(config, http);
    ASSERT_EQ(check.outcome, CheckOutcome::UpdateAvailable) << check.reason.toStdString();
    Recorder events;
    const std::atomic<bool> cancel(false);
    const UpgradeResult result = RunUpgrade(check.info, config, http, events, cancel);
    ASSERT_EQ(result.outcome, UpgradeOutcome::Updated) << result.reason.toStdString();

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 5u);
    std::set<int> ports;
    for (const SeenRequest& r : seen) {
        // Every request, including the signature and information file, must ask caches to
        // revalidate.
        EXPECT_EQ(r.cacheControl, "no-cache") << r.path;
        ports.insert(r.remotePort);
    }
    // All requests coming from one client port shows that the session reused one connection for
    // the whole check and upgrade.
    EXPECT_EQ(ports.size(), 1u) << "every request of one run goes over one kept-alive connection";
    // Progress: of the file and of all, ending at 100, in order.
    ASSERT_FALSE(events.progress.empty());
    EXPECT_EQ(events.progress.back().percentOfAll, 100);
    EXPECT_EQ(events.progress.back().percentOfFile, 100);
    // The overall percentage must never go down between reports.
    for (size_t i = 1; i < events.progress.size(); ++i)
        EXPECT_LE(events.progress[i - 1].percentOfAll, events.progress[i].percentOfAll);
    EXPECT_EQ(events.started, (QStringList {"a.bin", "b/c.txt", "d.txt"}));
    EXPECT_EQ(events.done, events.started);
    EXPECT_EQ(events.times.first(), QDateTime::fromString(QStringLiteral("1994-11-06T08:49:37Z"), Qt::ISODate));
    // The snapshot also lists "b/", the folder the upgrade created for "b/c.txt", and nothing else
    // beyond the three files.
    EXPECT_EQ(Snapshot(dir.path()),
        (std::map<QString, QByteArray> {{"a.bin", big}, {"b/", {}}, {"b/c.txt", "c"}, {"d.txt", "d"}}));
}

TEST(Requests, ANewProgramFileIsExecutableAndAReplacedOneKeepsItsPermissions)
{
    UpdateServer server;
    SigningKey key;
    QTemporaryDir dir;
    // An existing file with read and write rights only, which the upgrade replaces with script
    // content.
    WriteFile(dir.filePath(QStringLiteral("kept.sh")), "old");
    QFile::setPermissions(dir.filePath(QStringLiteral("kept.sh")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString url = Publish(server, key, QStringLiteral("5.23.0"),
        {{QStringLiteral("tool"),
             QByteArray("\x7f"
                        "ELF rest",
                 8)},
            {QStringLiteral("kept.sh"), "#!/bin/sh\n"}, {QStringLiteral("notes.txt"), "text"}});
    UpdaterConfig config {url, key.publicKeyBase64, dir.path() + "/", QStringLiteral("5.22.0"), {}};
    UpdateHttpSession http(config.http);
    const CheckResult check = CheckForUpdate(config, http);
    Recorder events;
    const std::atomic<bool> cancel(false);
    ASSERT_EQ(RunUpgrade(check.info, config, http, events, cancel).outcome, UpgradeOutcome::Updated);
    // A new file whose content starts with an executable header becomes executable, while new
    // plain text does not.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("tool"))).isExecutable());
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("notes.txt"))).isExecutable());
    // The replaced file keeps the rights it had before, even though its new content begins with a
    // script line.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("kept.sh"))),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST(MakersTool, KeysInformationFileAndSignatureThatTheUpdaterAccepts)
{
    QTemporaryDir dir;
    const QString tool = QStringLiteral(TESSALY_BIN_DIR "/tessaly-update-sign");
    // Runs the signing tool and returns its exit code, optionally capturing stdout. Each run is
    // expected to finish within 30 seconds.
    const auto run = [&](const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    };
    const QString secret = dir.filePath(QStringLiteral("maker.secret"));
    QByteArray publicKey;
    // keygen writes the secret key file and prints the public key in base64 on stdout.
    ASSERT_EQ(run({QStringLiteral("keygen"), secret}, &publicKey), 0);
    // The secret key file must be readable and writable by its owner only.
    EXPECT_EQ(QFile::permissions(secret),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_NE(run({QStringLiteral("keygen"), secret}), 0) << "a secret key is never overwritten";
    WriteFile(dir.filePath(QStringLiteral("release/Tessaly")), "program");
    WriteFile(dir.filePath(QStringLiteral("release/pRep/BoofeFish.fr3")), "template");
    const QString info = dir.filePath(QStringLiteral("info.json"));
    // The info command takes a version, a base address, a release folder, an output file and a
    // message. Each file's address is the base followed by its relative path, as checked below.
    ASSERT_EQ(run({QStringLiteral("info"), QStringLiteral("5.23.0"), QStringLiteral("https://dl.example.test/5.23.0/"),
                  dir.filePath(QStringLiteral("release")), info, QStringLiteral("پيام")}),
        0);
    // sign writes the signature next to the information file, at the same name with ".sig" added.
    ASSERT_EQ(run({QStringLiteral("sign"), secret, info}), 0);
    ASSERT_EQ(run({QStringLiteral("verify"), QString::fromLatin1(publicKey.trimmed()), info}), 0);

    QFile i(info), s(info + QStringLiteral(".sig"));
    ASSERT_TRUE(i.open(QIODevice::ReadOnly) && s.open(QIODevice::ReadOnly));
    const QByteArray data = i.readAll();
    // The tool's signature must also pass the updater's own check, not only the tool's verify
    // command.
    EXPECT_NO_THROW(VerifyUpdateSignature(data, s.readAll(), QString::fromLatin1(publicKey.trimmed())));
    const UpdateInfo parsed = ParseUpdateInfo(data);
    EXPECT_EQ(parsed.message, QStringLiteral("پيام"));
    ASSERT_EQ(parsed.files.size(), 2);
    EXPECT_EQ(parsed.files[0].path, QStringLiteral("Tessaly"));
    EXPECT_EQ(parsed.files[0].url, QStringLiteral("https://dl.example.test/5.23.0/Tessaly"));
    // 7 is the length of "program", the content written for this file above.
    EXPECT_EQ(parsed.files[0].size, 7);
    EXPECT_EQ(parsed.files[0].sha256, QCryptographicHash::hash("program", QCryptographicHash::Sha256));
    EXPECT_EQ(parsed.files[1].path, QStringLiteral("pRep/BoofeFish.fr3"));
}

}  // namespace

namespace {

TEST(Restart, TheNewProgramStartsOnlyOnceTheOldProcessHasEnded)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString program = dir.filePath(QStringLiteral("new program"));  // a space: passed as one argument
    WriteFile(program, QStringLiteral("#!/bin/sh\necho started > \"%1\"\n").arg(marker).toUtf8());
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess old;  // stands for the running program: lives until its input ends
    // cat with no arguments runs until its input is closed, which lets the test choose when the
    // "old" process ends.
    old.start(QStringLiteral("cat"), QStringList());
    ASSERT_TRUE(old.waitForStarted());
    ASSERT_TRUE(StartProgramAfterProcessEnds(old.processId(), program));
    // While the old process lives, the waiter only waits.
    EXPECT_FALSE(QFile::exists(marker));
    // Closing cat's input makes it exit, and that exit is what the waiter watches for.
    old.closeWriteChannel();
    ASSERT_TRUE(old.waitForFinished(10000));
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms for up to 20 seconds for the marker, which the new program writes when it
    // starts.
    while (!QFile::exists(marker) && t.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(marker)) << "the new program was not started";
}

}  // namespace
