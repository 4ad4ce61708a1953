// The operator's own settings file of a packaged install: read first for the keys it holds, and
// written instead of the settings file that the operator cannot write.
#include "common/EnvGuard.h"
#include "common/PackagedFolder.h"
#include "common/ReadOnlySettings.h"
#include "util/IniFile.h"
#include "util/ProgramFolder.h"
#include "util/SettingsTable.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An unopenable or missing file reads as empty, so a missing file compares equal to empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, because the operator's {T}/home/.config/tessaly does not exist in
// a fresh install.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A scratch install: the program folder {T}/opt/, the settings file {T}/etc/InitPrg.ini named by
// a paths file (or, for a build, InitPrg.ini of the program folder), the operator's home {T}/home.
class Install {
public:
    // Members are initialised in declaration order, so m_dir exists before m_home reads its path.
    // XDG_CONFIG_HOME is set empty, so the operator's file falls back under HOME, which is where
    // operatorFile() looks.
    explicit Install(bool packaged)
        : m_home("HOME", (m_dir.path() + QStringLiteral("/home")).toUtf8()),
          m_config("XDG_CONFIG_HOME", QByteArray())
    {
        QDir().mkpath(root() + QStringLiteral("/opt"));
        QDir().mkpath(root() + QStringLiteral("/etc"));
        QDir().mkpath(root() + QStringLiteral("/home"));
        if (packaged)
            m_packaged = std::make_unique<PackagedFolder>(root() + QStringLiteral("/opt/"),
                QStringLiteral("[Paths]\nSettingsFile=%1\n").arg(root() + QStringLiteral("/etc/InitPrg.ini")).toUtf8());
        else
            SetProgramFolder(root() + QStringLiteral("/opt/"));
    }
    // The reset and the Reload clear this install's program folder and cached paths, so the next
    // case starts from its own.
    ~Install()
    {
        m_packaged.reset();
        SetProgramFolder(QString());
        Paths::Reload();
    }
    QString root() const { return m_dir.path(); }
    // The path comes from the code under test: {T}/etc/InitPrg.ini through the paths file when
    // packaged, InitPrg.ini of {T}/opt/ for a build.
    QString settingsFile() const { return SettingsFilePath(); }
    QString operatorFile() const { return root() + QStringLiteral("/home/.config/tessaly/InitPrg.ini"); }

private:
    QTemporaryDir m_dir;
    EnvGuard m_home;
    EnvGuard m_config;
    std::unique_ptr<PackagedFolder> m_packaged;
};

// `settings` and `own` are written to the two files, and `read` is what reading `id` must give.
struct ReadCase {
    const char* name;
    bool packaged;
    const char* settings;  // the settings file
    const char* own;  // the operator's file; nullptr: none
    Setting id;
    const char* read;
};
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// In TheOperatorsValueWins, a lower-case section and key in the operator's file still match, so 45
// beats 30. An empty operator value wins as "", but a whitespace-only one gives LogLevel's default
// "info", not the settings file's "debug". NeitherHoldsIt gives the key's default 60. A build
// ignores the operator's file, so it reads 30.
const ReadCase kReads[] = {
    {"OnlyTheSettingsFileHoldsIt", true, "[Quorvane]\r\nReadSec=30\r\n", "[Quorvane]\r\nAutoStart=0\r\n",
        Setting::QuorvaneReadSec, "30"},
    {"TheOperatorsValueWins", true, "[Quorvane]\r\nReadSec=30\r\n", "[quorvane]\r\nreadsec=45\r\n",
        Setting::QuorvaneReadSec, "45"},
    {"AnEmptyValueOfTheOperatorWins", true, "[Quorvane]\r\nReadSec=30\r\n", "[Quorvane]\r\nReadSec=\r\n",
        Setting::QuorvaneReadSec, ""},
    {"ABlankValueTakesTheKeysDefault", true, "[Log]\r\nLevel=debug\r\n", "[Log]\r\nLevel=  \r\n", Setting::LogLevel,
        "info"},
    {"NeitherHoldsIt", true, "[DataBase]\r\nType=SQLITE\r\n", "[Quorvane]\r\nAutoStart=0\r\n",
        Setting::QuorvaneReadSec, "60"},
    {"NoOperatorsFile", true, "[Quorvane]\r\nReadSec=30\r\n", nullptr, Setting::QuorvaneReadSec, "30"},
    {"ABuildFolderHasNoOperatorsFile", false, "[Quorvane]\r\nReadSec=30\r\n", "[Quorvane]\r\nReadSec=45\r\n",
        Setting::QuorvaneReadSec, "30"},
};

class OperatorSettingsRead : public ::testing::TestWithParam<ReadCase> { };

TEST_P(OperatorSettingsRead, TheOperatorsFileFirstForTheKeysItHolds)
{
    const ReadCase& c = GetParam();
    Install install(c.packaged);
    write(install.settingsFile(), c.settings);
    if (c.own)
        write(install.operatorFile(), c.own);
    // Both read paths must agree on every case.
    EXPECT_EQ(ReadSetting(c.id), QString::fromUtf8(c.read));
    EXPECT_EQ(SettingsSources().Read(c.id), QString::fromUtf8(c.read));
}

INSTANTIATE_TEST_SUITE_P(Cases, OperatorSettingsRead, ::testing::ValuesIn(kReads),
    [](const auto& info) { return std::string(info.param.name); });

// settingsReadOnly makes the settings file unwritable to the operator, and toOperatorsFile says
// where saving must go.
struct SaveCase {
    const char* name;
    bool packaged;
    bool settingsReadOnly;
    bool toOperatorsFile;
};
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only a packaged install whose settings file is read-only sends writes to the operator's file.
const SaveCase kSaves[] = {
    {"BuildFolder", false, false, false},
    {"PackagedAndWritable", true, false, false},
    {"PackagedAndReadOnly", true, true, true},
};

class OperatorSettingsSave : public ::testing::TestWithParam<SaveCase> { };

TEST_P(OperatorSettingsSave, GoesToTheOperatorsFileOnlyWhenTheSettingsFileCannotBeWritten)
{
    const SaveCase& c = GetParam();
    Install install(c.packaged);
    // The DataBase section is here to show that saving never copies it into the operator's file.
    const QByteArray system = "[DataBase]\r\nType=SQLITE\r\n[Quorvane]\r\nAutoStart=1\r\nReadSec=30\r\n";
    write(install.settingsFile(), system);
    QString target;
    {
        std::unique_ptr<ReadOnlySettings> readOnly;
        if (c.settingsReadOnly) {
            readOnly = std::make_unique<ReadOnlySettings>(
                install.root(), install.settingsFile(), install.root() + QStringLiteral("/home"));
            // The read-only setup takes the root, the settings file and the operator's home, and
            // must be ready before a target is chosen.
            ASSERT_TRUE(readOnly->Ready());
        }
        // The target is chosen while the settings file is still read-only.
        target = SettingsFileForSaving();
        IniFile ini(target);
        WriteSetting(ini, Setting::QuorvaneAutoStart, QStringLiteral("0"));
        WriteSetting(ini, Setting::QuorvaneReadSec, QStringLiteral("45"));
        // Read back as the operator.
        EXPECT_EQ(ReadSetting(Setting::QuorvaneAutoStart), QStringLiteral("0"));
        EXPECT_EQ(ReadSetting(Setting::QuorvaneReadSec), QStringLiteral("45"));
        // DataBase/Type was only ever in the settings file, so this passes only if reading merges
        // both files when writes went to the operator's file.
        EXPECT_EQ(ReadSetting(Setting::DataBaseType), QStringLiteral("SQLITE"));
    }
    if (c.toOperatorsFile) {
        EXPECT_EQ(target, install.operatorFile());
        EXPECT_EQ(readAll(install.settingsFile()), system);
        // The operator's file gets just the section and the two keys written, with CRLF line ends,
        // while the settings file keeps its bytes.
        EXPECT_EQ(readAll(install.operatorFile()), QByteArray("[Quorvane]\r\nAutoStart=0\r\nReadSec=45\r\n"));
    } else {
        EXPECT_EQ(target, install.settingsFile());
        // Saving in place keeps the other section and the keys' order, changing only the values.
        EXPECT_EQ(readAll(install.settingsFile()),
            QByteArray("[DataBase]\r\nType=SQLITE\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=45\r\n"));
        EXPECT_FALSE(QFileInfo::exists(install.operatorFile()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OperatorSettingsSave, ::testing::ValuesIn(kSaves),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
