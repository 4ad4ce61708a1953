// A new embedded database's file mode: by the umask in a build, the group's to read and write
// in a packaged install whoever makes it; and a file that is there already is never touched.
#include "common/PackagedFolder.h"
#include "data/EmbeddedDatabase.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Checks the permission bits CreateEmbeddedDatabase gives a new database file, and that it refuses
// a file that already exists. Each ModeCase runs creation under its own umask. A packaged case
// adds a PackagedFolder whose StateFolder is a temporary directory, and a program folder holds
// copies of the SQL scripts. Build cases follow the umask: 0022 gives 0644, 0077 gives 0600.
// Packaged cases must give 0660 under every listed umask. Any journal files created beside the
// database must carry the same mode.
struct ModeCase {
    const char* name;
    bool packaged;
    mode_t umask;
    mode_t expected;
};
// GoogleTest prints a parameter through this, so failures show the case name instead of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

const ModeCase kModes[] = {
    {"BuildByTheUmask", false, 0022, 0644},
    {"BuildPrivateUmask", false, 0077, 0600},
    {"PackagedByAnAdministratorsSudo", true, 0022, 0660},
    {"PackagedByTheService", true, 0007, 0660},
    {"PackagedUnderAStrictUmask", true, 0077, 0660},
};

// Keeps the permission and special bits, and returns 0 when stat fails.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A program folder with the SQL files the database is made from.
class ProgramWithScripts {
public:
    // Copies the two scripts into a db subfolder and points the program folder at the temporary
    // directory.
    ProgramWithScripts()
    {
        QDir().mkpath(folder() + QStringLiteral("db"));
        for (const char* name : {"schema.sql", "demo.sql"})
            QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name),
                folder() + QStringLiteral("db/") + QLatin1String(name));
        SetProgramFolder(folder());
    }
    // Resets the program folder to empty, so the temporary path is not used after the directory is
    // removed.
    ~ProgramWithScripts() { SetProgramFolder(QString()); }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

class UmaskScope {
public:
    // umask returns the previous mask, and the destructor restores it.
    explicit UmaskScope(mode_t mask) : m_before(::umask(mask)) { }
    ~UmaskScope() { ::umask(m_before); }

private:
    mode_t m_before;
};

class NewEmbeddedDatabaseMode : public ::testing::TestWithParam<ModeCase> { };

TEST_P(NewEmbeddedDatabaseMode, FileAndJournalsTakeTheInstallsMode)
{
    const ModeCase& c = GetParam();
    ProgramWithScripts program;
    QTemporaryDir state;
    std::unique_ptr<PackagedFolder> packaged;
    if (c.packaged)
        packaged = std::make_unique<PackagedFolder>(program.folder(), "[Paths]\nStateFolder=" + state.path().toUtf8() + "\n");
    const QString file = state.path() + QStringLiteral("/db/school.sqlite");
    {
        // The mask applies only around the creation and is restored before the modes are checked.
        UmaskScope mask(c.umask);
        QString error;
        ASSERT_TRUE(CreateEmbeddedDatabase(file, true, &error)) << error.toStdString();
    }
    EXPECT_EQ(modeOf(file), c.expected) << std::oct << modeOf(file);
    // Journal files are checked only if the creation left them on disk.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFile::exists(file + QLatin1String(suffix)))
            EXPECT_EQ(modeOf(file + QLatin1String(suffix)), c.expected) << suffix;
}

INSTANTIATE_TEST_SUITE_P(Cases, NewEmbeddedDatabaseMode, ::testing::ValuesIn(kModes),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST(NewEmbeddedDatabase, AFileThatIsThereAlreadyIsLeftAsItWas)
{
    ProgramWithScripts program;
    QTemporaryDir state;
    const QString file = state.path() + QStringLiteral("/school.sqlite");
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the school's own data");
    existing.close();
    QString error;
    // Creation must fail on an existing file and name its path in the error.
    EXPECT_FALSE(CreateEmbeddedDatabase(file, false, &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The file's bytes must be exactly as they were written.
    EXPECT_EQ(existing.readAll(), QByteArray("the school's own data"));
}

}  // namespace
