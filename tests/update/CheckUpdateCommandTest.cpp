// `Tessaly --check-update`: the real program, copied into a program folder of its own, against
// the test update server; one line per event and the exit status.
#include "UpdateServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct CommandCase {
    const char* name;
    // Publishes and returns the information file's address.
    std::function<QString(UpdateServer&, const SigningKey&)> publish;
    int exitCode;
    const char* lines;  // the lines printed, each a prefix of the printed line, "\n" between
    bool changed;  // the program folder's files changed
};

std::vector<PublishedFile> files()
{
    // The third file is served as HTTP 404; the cases expect it to be skipped, and the update to
    // go through without it.
    return {{QStringLiteral("pRep/BoofeFish.fr3"), "new template"}, {QStringLiteral("Help/new.html"), "<p>new</p>"},
        {QStringLiteral("lost.txt"), "x", "", Route {404}}};
}

// The exit status is 0 when nothing is wrong (up to date or updated), 2 for a refusal and 1 for a
// failure to fetch. Bad signature signs with a new key rather than the one written into the
// settings. The version 5.22.0 case matches the installed version, so nothing is fetched.
const CommandCase kCases[] = {
    {"up to date",
        [](UpdateServer& s, const SigningKey& k) { return Publish(s, k, QStringLiteral("5.22.0"), files()); }, 0,
        "no update: 5.22.0 is the newest", false},
    {"updated with a lost file",
        [](UpdateServer& s, const SigningKey& k) { return Publish(s, k, QStringLiteral("5.23.1"), files()); }, 0,
        "update: 5.23.1 (installed 5.22.0), 3 files\n"
        "file 1 of 3: pRep/BoofeFish.fr3\n"
        "file 2 of 3: Help/new.html\n"
        "skipped: lost.txt (HTTP 404)\n"
        "updated: 5.23.1",
        true},
    {"refused: bad signature",
        [](UpdateServer& s, const SigningKey&) { return Publish(s, SigningKey(), QStringLiteral("5.23.1"), files()); },
        2, "refused: the signature does not match", false},
    {"refused: bad hash",
        [](UpdateServer& s, const SigningKey& k) {
            auto f = files();
            // "<p>NEW</p>" has the same length as the listed content, so only the hash tells them
            // apart. The expected output shows the refusal comes after file 2 is downloaded, yet
            // the folder is unchanged, file 1 included.
            f[1].served.body = "<p>NEW</p>";
            return Publish(s, k, QStringLiteral("5.23.1"), f);
        },
        2,
        "update: 5.23.1 (installed 5.22.0), 3 files\n"
        "file 1 of 3: pRep/BoofeFish.fr3\n"
        "file 2 of 3: Help/new.html\n"
        "refused: \"Help/new.html\" from",
        false},
    {"failed: no information file",
        [](UpdateServer& s, const SigningKey&) { return s.HttpBase() + QStringLiteral("/nothing.json"); }, 1,
        "failed: the information file", false},
    {"failed: connection lost",
        [](UpdateServer& s, const SigningKey& k) {
            auto f = files();
            // The first file's connection breaks partway, so the run stops at file 1 with "failed:
            // GET of" and leaves the folder as it was.
            f[0].served.behaviour = Behaviour::DropHalfway;
            return Publish(s, k, QStringLiteral("5.23.1"), f);
        },
        1,
        "update: 5.23.1 (installed 5.22.0), 3 files\n"
        "file 1 of 3: pRep/BoofeFish.fr3\n"
        "failed: GET of",
        false},
};

class CheckUpdateCommand : public ::testing::TestWithParam<CommandCase> { };

TEST_P(CheckUpdateCommand, PrintsOneLinePerEventAndExits)
{
    const CommandCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/");
    // The program is a copy in a folder of its own, so an update writes there and not into the
    // build folder.
    const QString program = folder + QStringLiteral("Tessaly");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/Tessaly"), program));
    WriteFile(folder + QStringLiteral("pRep/BoofeFish.fr3"), "old template");
    UpdateServer server;
    SigningKey key;
    const QString url = c.publish(server, key);
    WriteFile(folder + QStringLiteral("InitPrg.ini"),
        QStringLiteral("[Update]\r\nInfoFileURL=%1\r\nPublicKey=%2\r\n").arg(url, key.publicKeyBase64).toUtf8());
    const auto before = Snapshot(folder);

    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("--check-update")});
    p.start();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.exitCode) << out.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline; the expected text is split
    // without it, so the line counts must match exactly.
    const QStringList printed = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected = QString::fromUtf8(c.lines).split(QLatin1Char('\n'));
    ASSERT_EQ(printed.size(), expected.size()) << out.toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(printed[i].startsWith(expected[i])) << printed[i].toStdString();

    const auto after = Snapshot(folder);
    if (!c.changed) {
        EXPECT_EQ(after, before);
        return;
    }
    // The two listed files are replaced or added, the file served as 404 is never created, the
    // program itself is not in the list and stays as it was, and no ".tessaly-update/" entry is
    // left behind.
    EXPECT_EQ(after.at("pRep/BoofeFish.fr3"), "new template");
    EXPECT_EQ(after.at("Help/new.html"), "<p>new</p>");
    EXPECT_EQ(after.count("lost.txt"), 0u);
    EXPECT_EQ(after.at("Tessaly"), before.at("Tessaly"));
    EXPECT_EQ(after.count(".tessaly-update/"), 0u);
}

// A packaged install is updated by the system's packages: with a newer version published, the
// command asks no server, changes nothing and says so in one line.
TEST(CheckUpdateCommandPackaged, AsksNoServerAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/opt/tessaly/");
    const QString program = folder + QStringLiteral("Tessaly");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_BIN_DIR "/Tessaly"), program));
    WriteFile(folder + QStringLiteral("pRep/BoofeFish.fr3"), "old template");
    UpdateServer server;
    SigningKey key;
    const QString url = Publish(server, key, QStringLiteral("5.23.1"), files());
    const QString settings = dir.path() + QStringLiteral("/etc/tessaly/InitPrg.ini");
    WriteFile(settings, QStringLiteral("[Update]\r\nInfoFileURL=%1\r\nPublicKey=%2\r\n").arg(url, key.publicKeyBase64).toUtf8());
    // The paths file next to the program points it at the settings file and the state folder under
    // the temporary folder.
    WriteFile(folder + QStringLiteral("tessaly-paths.ini"),
        QStringLiteral("[Paths]\nSettingsFile=%1\nStateFolder=%2\n").arg(settings, dir.path()).toUtf8());
    // The whole temporary folder is taken, so the settings and state folders count as well.
    const auto before = Snapshot(dir.path());

    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("--check-update")});
    p.start();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
        QStringLiteral("packaged: updates come with the system's package updates (apt); this installation does not "
                       "update itself\n"));
    // The server saw no request at all, although a newer version was published.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CheckUpdateCommand, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<CommandCase>& info) {
        // Test names may hold only letters, digits and underscores, so "up to date" becomes
        // "up_to_date"; the cast to unsigned char keeps isalnum defined for bytes above 127.
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

}  // namespace
