// The log of a packaged install's operator who cannot write the log folder: their own folder,
// told only when that fails too.
#include "common/EnvGuard.h"
#include "common/PackagedFolder.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row per setup: the three flags choose which folders the test blocks, and `file` is the path
// that Log::FilePath must report after `{T}` is replaced by the temporary root. An empty `file`
// means OpenForProgram must fail and FilePath must be empty.
struct LogCase {
    const char* name;
    bool packaged;
    bool logFolderUsable;
    bool ownFolderUsable;
    const char* file;  // "{T}": the test's folder; "": none opened
    bool told;  // the unwritable notice was told
};
void PrintTo(const LogCase& c, std::ostream* os)
{
    *os << c.name;
}

// For PackagedOperatorsOwnFolder, {T}/log and {T}/opt/Logs are blocked and XDG_STATE_HOME is
// {T}/state, so the log lands in {T}/state/tessaly/tessaly.log without a notice. For
// BuildFolderHasNoOtherFolder, the own folder is usable, yet a build without a paths file opens
// nothing and tells the notice once.
const LogCase kCases[] = {
    {"PackagedLogFolder", true, true, true, "{T}/log/tessaly.log", false},
    {"PackagedOperatorsOwnFolder", true, false, true, "{T}/state/tessaly/tessaly.log", false},
    {"PackagedNeither", true, false, false, "", true},
    {"BuildFolderHasNoOtherFolder", false, false, true, "", true},
};

class OperatorLog : public ::testing::TestWithParam<LogCase> { };

TEST_P(OperatorLog, OpensWhereTheOperatorMayWrite)
{
    const LogCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The program folder must exist before {T}/opt/Logs can be blocked by a plain file inside it.
    QDir().mkpath(root + QStringLiteral("/opt"));
    // A plain file where a folder should be: nobody, root included, can make or write the folder.
    const auto blocked = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // Both log folders are blocked: {T}/log, named by the paths file, and Logs of the program
    // folder.
    if (!c.logFolderUsable) {
        blocked(root + QStringLiteral("/log"));
        blocked(root + QStringLiteral("/opt/Logs"));
    }
    if (!c.ownFolderUsable)
        blocked(root + QStringLiteral("/state"));
    EnvGuard state("XDG_STATE_HOME", (root + QStringLiteral("/state")).toUtf8());
    std::unique_ptr<PackagedFolder> packaged;
    // A packaged run gets a paths file naming only LogFolder. A build run gets just a program
    // folder and no paths file.
    if (c.packaged)
        packaged = std::make_unique<PackagedFolder>(
            root + QStringLiteral("/opt/"), QStringLiteral("[Paths]\nLogFolder=%1/log\n").arg(root).toUtf8());
    else
        SetProgramFolder(root + QStringLiteral("/opt/"));
    QStringList told;
    Log::SetUnwritableNotice([&](const QString& what) { told << what; });

    // The path is taken and a line written before Close, so the file can be read back afterwards.
    const bool opened = Log::OpenForProgram();
    const QString file = Log::FilePath();
    Log::Info(QStringLiteral("probe line"));
    Log::Close();
    Log::SetUnwritableNotice(nullptr);
    packaged.reset();
    SetProgramFolder(QString());

    const QString expected = QString::fromUtf8(c.file).replace(QStringLiteral("{T}"), root);
    // Opening must succeed exactly when a file was expected.
    EXPECT_EQ(opened, !expected.isEmpty());
    EXPECT_EQ(file, expected);
    if (!expected.isEmpty()) {
        QFile f(expected);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("probe line"));
    }
    EXPECT_EQ(told.size(), c.told ? 1 : 0) << told.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorLog, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
