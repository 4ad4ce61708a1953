// Where each kind of file lives: beside the executable without a paths file, where the paths
// file says in a packaged install, with the operator's own folders and the session's runtime
// folder.
#include "common/EnvGuard.h"
#include "common/PackagedFolder.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// "{T}" stands for the test's folder, "{P}" for the program folder ({T}/opt/, with its '/'),
// "{R}" for the user's runtime folder of a build in the same environment; a null environment
// value removes the variable.
struct PathsCase {
    const char* name;
    const char* pathsFile;  // nullptr: none
    const char* runtimeDir;  // XDG_RUNTIME_DIR
    const char* configHome;  // XDG_CONFIG_HOME
    const char* stateHome;  // XDG_STATE_HOME
    // A paths file, even an empty one, makes the install packaged; with no paths file it is a
    // build.
    bool packaged;
    const char* settings;
    const char* state;
    const char* log;
    const char* runtime;
    const char* templates;
    const char* station;
    const char* operatorSettings;  // "" when none
    const char* operatorLog;
};
void PrintTo(const PathsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every key the paths file knows is set, each to a folder under {T}.
const char* const kFullFile = "[Paths]\n"
                              "SettingsFile={T}/etc/tessaly/InitPrg.ini\n"
                              "StateFolder={T}/var/lib/tessaly\n"
                              "LogFolder={T}/var/log/tessaly\n"
                              "RuntimeFolder={T}/run/tessaly\n"
                              "TemplateFolder={T}/etc/tessaly/pRep\n";

// PackagedOperatorSession's XDG_RUNTIME_DIR beats the paths file's RuntimeFolder, giving
// {T}/session/tessaly/. Without a session, the service uses {T}/run/tessaly/ and the operator's
// folders fall back under {T}/home. In BlankRelativeAndMissingKeys, the blank SettingsFile takes
// the build rule {P}InitPrg.ini, the relative "data" resolves to {P}data/, the commented-out
// RuntimeFolder is not read, and the relative and empty XDG values fall back under HOME. A build's
// station file goes to TMPDIR, {T}/tmp, but a packaged one goes to its runtime folder.
const PathsCase kCases[] = {
    {"BuildFolder", nullptr, "{T}/session", "{T}/config", "{T}/state", false, "{P}InitPrg.ini", "{P}", "{P}Logs/",
        "{T}/session/", "{P}pRep/", "{T}/tmp/IpSt.txt", "", ""},
    {"BuildFolderWithoutSession", nullptr, nullptr, nullptr, nullptr, false, "{P}InitPrg.ini", "{P}", "{P}Logs/",
        "{R}", "{P}pRep/", "{T}/tmp/IpSt.txt", "", ""},
    {"PackagedServiceWithoutSession", kFullFile, nullptr, nullptr, nullptr, true, "{T}/etc/tessaly/InitPrg.ini",
        "{T}/var/lib/tessaly/", "{T}/var/log/tessaly/", "{T}/run/tessaly/", "{T}/etc/tessaly/pRep/",
        "{T}/run/tessaly/IpSt.txt", "{T}/home/.config/tessaly/InitPrg.ini", "{T}/home/.local/state/tessaly/"},
    {"PackagedOperatorSession", kFullFile, "{T}/session", "{T}/config", "{T}/state", true,
        "{T}/etc/tessaly/InitPrg.ini", "{T}/var/lib/tessaly/", "{T}/var/log/tessaly/", "{T}/session/tessaly/",
        "{T}/etc/tessaly/pRep/", "{T}/session/tessaly/IpSt.txt", "{T}/config/tessaly/InitPrg.ini",
        "{T}/state/tessaly/"},
    {"EmptyPathsFileKeepsTheBuildRulesButNotTheTemporaryFolder", "", "{T}/session", nullptr, nullptr, true,
        "{P}InitPrg.ini", "{P}", "{P}Logs/", "{T}/session/tessaly/", "{P}pRep/", "{T}/session/tessaly/IpSt.txt",
        "{T}/home/.config/tessaly/InitPrg.ini", "{T}/home/.local/state/tessaly/"},
    {"BlankRelativeAndMissingKeys",
        "[Paths]\nSettingsFile=   \nStateFolder=data\nLogFolder={T}/log/\n; RuntimeFolder={T}/run\n", nullptr,
        "relative/config", "", true, "{P}InitPrg.ini", "{P}data/", "{T}/log/", "{R}", "{P}pRep/", "{R}IpSt.txt",
        "{T}/home/.config/tessaly/InitPrg.ini", "{T}/home/.local/state/tessaly/"},
};

class PathsTable : public ::testing::TestWithParam<PathsCase> { };

TEST_P(PathsTable, EachKindOfFileWhereItsRuleSays)
{
    const PathsCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QString program = root + QStringLiteral("/opt/");
    // Each folder a case may point at is made first. The session folder gets mode 0700, as the XDG
    // base directory rules ask of XDG_RUNTIME_DIR.
    for (const char* sub : {"opt", "tmp", "session", "run", "plain"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub)));
    ::chmod(QFile::encodeName(root + QStringLiteral("/session")).constData(), 0700);
    // A null pattern gives a null QByteArray, which removes the variable. "" gives an empty but
    // set value, which is what BlankRelativeAndMissingKeys uses for XDG_STATE_HOME.
    const auto fill = [&](const char* pattern) {
        return pattern == nullptr ? QByteArray()
                                  : QString::fromUtf8(pattern)
                                        .replace(QStringLiteral("{T}"), root)
                                        .replace(QStringLiteral("{P}"), program)
                                        .toUtf8();
    };
    EnvGuard tmp("TMPDIR", fill("{T}/tmp"));
    EnvGuard home("HOME", fill("{T}/home"));
    EnvGuard runtime("XDG_RUNTIME_DIR", fill(c.runtimeDir));
    EnvGuard config("XDG_CONFIG_HOME", fill(c.configHome));
    EnvGuard state("XDG_STATE_HOME", fill(c.stateHome));
    // The build rule of the runtime folder in this environment: a folder without a paths file.
    SetProgramFolder(root + QStringLiteral("/plain/"));
    // This is computed after every variable is set and before any paths file exists, so {R}
    // matches the environment of the case.
    const QString usersRuntime = Paths::RuntimeFolder();
    // `{T}` and `{P}` are filled before `{R}` is replaced by the folder found above.
    const auto expected = [&](const char* pattern) {
        return QString::fromUtf8(fill(pattern)).replace(QStringLiteral("{R}"), usersRuntime);
    };
    SetProgramFolder(program);
    std::unique_ptr<PackagedFolder> packaged;
    if (c.pathsFile)
        packaged = std::make_unique<PackagedFolder>(program, fill(c.pathsFile));
    // Reload comes after the paths file is in place, so the getters below see it rather than
    // earlier values.
    Paths::Reload();

    EXPECT_EQ(Paths::IsPackaged(), c.packaged);
    EXPECT_EQ(Paths::SettingsFile(), expected(c.settings));
    EXPECT_EQ(Paths::StateFolder(), expected(c.state));
    EXPECT_EQ(Paths::LogFolder(), expected(c.log));
    EXPECT_EQ(Paths::RuntimeFolder(), expected(c.runtime));
    EXPECT_EQ(Paths::TemplateFolder(), expected(c.templates));
    EXPECT_EQ(Paths::StationAddressFile(), expected(c.station));
    EXPECT_EQ(Paths::OperatorSettingsFile(), expected(c.operatorSettings));
    EXPECT_EQ(Paths::OperatorLogFolder(), expected(c.operatorLog));
    // The checks run only when the install has a runtime folder of its own, and that folder must
    // have no group or other read or write bit.
    if (Paths::RuntimeFolder() != usersRuntime) {
        // A packaged install's own runtime folder is there, private to the user who made it.
        const QFileInfo made(Paths::RuntimeFolder());
        EXPECT_TRUE(made.isDir()) << made.filePath().toStdString();
        EXPECT_EQ(made.permissions() &
                (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }
    // This restores a clean state for the next case: no paths file, no program folder, reloaded
    // paths.
    packaged.reset();
    SetProgramFolder(QString());
    Paths::Reload();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathsTable, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
