/*
 * Tests GetTempFolder, which returns the folder named by TMPDIR with a trailing slash and creates
 * it if it is missing, falling back to /var/tmp/ when it cannot be made. Also tests
 * FileNameOfPath, which takes the part after the last slash or backslash.
 */
#include "util/Environment.h"
#include "UtilTestSupport.h"
#include "util/Errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TEST(GetTempFolder, UsersTemporaryFolderWithSeparator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wanted = dir.path() + QStringLiteral("/made-on-demand");
    // TMPDIR points at a folder that does not exist yet.
    EnvGuard tmp("TMPDIR", wanted.toUtf8());
    const QString folder = GetTempFolder();
    EXPECT_EQ(folder, wanted + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(wanted).isDir());  // created when missing
}

TEST(GetTempFolder, FallsBackWhenTheFolderCannotBeCreated)
{
    // A folder below a plain file can be created by nobody, not even the superuser.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plain-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EnvGuard tmp("TMPDIR", (file + QStringLiteral("/tmp")).toUtf8());
    ASSERT_TRUE(QFileInfo(QStringLiteral("/var/tmp")).isDir());
    const QString folder = GetTempFolder();
    EXPECT_EQ(folder, QStringLiteral("/var/tmp/"));
    // Callers append a file name directly.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("IpSt.txt")).absolutePath(), QStringLiteral("/var/tmp"));
}

TEST(FileNameOfPath, TableOfPaths)
{
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {QStringLiteral("/opt/tessaly/bin/Tessaly"), QStringLiteral("Tessaly")},
        {QStringLiteral("C:\\Program Files\\Tessaly\\Tessaly.exe"), QStringLiteral("Tessaly.exe")},
        {QStringLiteral("Tessaly.exe"), QStringLiteral("Tessaly.exe")},
        {QString(), QString()},
        {QStringLiteral("/opt/tessaly/"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameOfPath(c.path), c.expected) << c.path.toStdString();
}
}
