// The station address file written at every start and read back as the station code: in the
// temporary folder in a build, in the runtime folder of a packaged install, never written
// through whatever stands at its name.
#include "common/EnvGuard.h"
#include "common/PackagedFolder.h"
#include "data/ReadStationCode.h"
#include "platform/StationAddressFile.h"
#include "util/Paths.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "{T}" stands for the test's folder; the temporary folder is {T}/tmp, the session's runtime
// folder {T}/session.
struct StationCase {
    const char* name;
    const char* pathsFile;  // nullptr: a build folder
    bool session;  // XDG_RUNTIME_DIR is set
    // What stands at the temporary folder's IpSt.txt before the start ({T}/victim may be its
    // link target).
    std::function<void(const QString& oldName, const QString& victim)> plant;
    const char* written;  // where the file is
};
void PrintTo(const StationCase& c, std::ostream* os)
{
    *os << c.name;
}

const StationCase kCases[] = {
    {"BuildFolder", nullptr, true, [](const QString&, const QString&) {}, "{T}/tmp/IpSt.txt"},
    {"BuildFolderWithALinkPlantedAtTheName", nullptr, true,
        [](const QString& old, const QString& victim) { QFile::link(victim, old); }, "{T}/tmp/IpSt.txt"},
    // A folder at the old name is what another user's file there is to this user: nothing it
    // can write or replace.
    {"PackagedOperatorPastAnUnwritableOldFile", "[Paths]\nRuntimeFolder={T}/run/tessaly\n", true,
        [](const QString& old, const QString&) { QDir().mkpath(old); }, "{T}/session/tessaly/IpSt.txt"},
    {"PackagedServicePastAnUnwritableOldFile", "[Paths]\nRuntimeFolder={T}/run/tessaly\n", false,
        [](const QString& old, const QString&) { QDir().mkpath(old); }, "{T}/run/tessaly/IpSt.txt"},
};

class StationAddressFile : public ::testing::TestWithParam<StationCase> { };

TEST_P(StationAddressFile, WrittenWhereTheInstallKeepsItAndReadBack)
{
    const StationCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const auto fill = [&](const char* p) { return QString::fromUtf8(p).replace(QStringLiteral("{T}"), root); };
    for (const char* sub : {"opt", "tmp", "session", "run"})
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub)));
    ::chmod(QFile::encodeName(root + QStringLiteral("/session")).constData(), 0700);
    EnvGuard tmp("TMPDIR", fill("{T}/tmp").toUtf8());
    EnvGuard session("XDG_RUNTIME_DIR", c.session ? fill("{T}/session").toUtf8() : QByteArray());
    const QString oldName = fill("{T}/tmp/IpSt.txt");
    const QString victim = fill("{T}/victim");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("not the station's");
    }
    c.plant(oldName, victim);
    const bool oldWasFolder = QFileInfo(oldName).isDir();
    std::unique_ptr<PackagedFolder> packaged;
    if (c.pathsFile)
        packaged = std::make_unique<PackagedFolder>(root + QStringLiteral("/opt/"), fill(c.pathsFile).toUtf8());
    else
        SetProgramFolder(root + QStringLiteral("/opt/"));
    Paths::Reload();

    ASSERT_NO_THROW(WriteStationAddressFile());
    const QString written = fill(c.written);
    EXPECT_EQ(Paths::StationAddressFile(), written);
    const QFileInfo file(written);
    EXPECT_TRUE(file.isFile() && !file.isSymLink()) << written.toStdString();
    const QByteArray line = readAll(written);
    EXPECT_TRUE(line.endsWith("\r\n")) << line.constData();
    EXPECT_EQ(line.count('.'), 3) << line.constData();
    bool warned = false;
    EXPECT_EQ(ReadStationCode([&](const QString&) { warned = true; }), QString::fromLatin1(line.trimmed()));
    EXPECT_FALSE(warned);
    EXPECT_EQ(readAll(victim), QByteArray("not the station's"));
    EXPECT_EQ(QFileInfo(oldName).isDir(), oldWasFolder) << "the old name is left as it was";

    packaged.reset();
    SetProgramFolder(QString());
    Paths::Reload();
}

INSTANTIATE_TEST_SUITE_P(Cases, StationAddressFile, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
