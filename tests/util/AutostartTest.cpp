/*
 * Tests XdgAutostart, which keeps run values as desktop entries in the autostart folder under
 * XDG_CONFIG_HOME, here a temporary directory. Open has to make that folder before values can be
 * written; WriteString writes or hides an entry, and ReadString reads the value back, empty when
 * there is none. The folder is taken from the environment when Open is called, so a test can move
 * it after the store exists.
 */
#include "UtilTestSupport.h"
#include "platform/linux/XdgAutostart.h"
#include "util/Errors.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class RunKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Created only after the directory is checked, and kept for the whole test so the config
        // home stays on the temporary directory.
        env = std::make_unique<EnvGuard>("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    static QString fileText(const QString& path)
    {
        QFile f(path);
        // EXPECT rather than ASSERT, since a helper returning a value cannot use ASSERT; a failed
        // open yields empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    QTemporaryDir dir;
    std::unique_ptr<EnvGuard> env;
    XdgAutostart runKey;
};

TEST_F(RunKeyTest, OpenCreatesTheAutostartFolder)
{
    EXPECT_EQ(XdgAutostart::Folder(), dir.path() + QStringLiteral("/autostart"));
    EXPECT_FALSE(QFileInfo(XdgAutostart::Folder()).isDir());
    EXPECT_TRUE(runKey.Open());
    EXPECT_TRUE(QFileInfo(XdgAutostart::Folder()).isDir());
}

TEST_F(RunKeyTest, OpenFailsWhenTheFolderCannotBeMade)
{
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The config home is now a plain file, so the autostart folder below it cannot be made: Open
    // fails and a later write throws SettingsError.
    EnvGuard inner("XDG_CONFIG_HOME", plain.fileName().toUtf8());
    EXPECT_FALSE(runKey.Open());
    EXPECT_THROW(runKey.WriteString(QStringLiteral("Tessaly"), QStringLiteral("/opt/Tessaly")), SettingsError);
}

struct EntryCase {
    QString valueName;
    QString data;
    QString execLine;
};

TEST_F(RunKeyTest, WriteAndReadValues)
{
    ASSERT_TRUE(runKey.Open());
    // The Exec line quotes the path; in the file, $ and " each get two backslashes before them,
    // one backslash becomes four, and % becomes %%.
    const EntryCase cases[] = {
        {QStringLiteral("QalixSMS Server"), QStringLiteral("/opt/tessaly/bin/Tessaly"),
            QStringLiteral("Exec=\"/opt/tessaly/bin/Tessaly\"")},
        {QStringLiteral("Tessaly"), QStringLiteral("/home/school/my apps/Tessaly"),
            QStringLiteral("Exec=\"/home/school/my apps/Tessaly\"")},
        {QStringLiteral("Tessaly.exe"), QStringLiteral("/opt/$HOME/\"q\"/100%"),
            QStringLiteral("Exec=\"/opt/\\\\$HOME/\\\\\"q\\\\\"/100%%\"")},
        {QString::fromUtf8("سامیلو"), QStringLiteral("/opt/a\\b"), QStringLiteral("Exec=\"/opt/a\\\\\\\\b\"")},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(runKey.ReadString(c.valueName), QString()) << "missing value";
        runKey.WriteString(c.valueName, c.data);
        EXPECT_EQ(runKey.ReadString(c.valueName), c.data);
        const QString path = XdgAutostart::EntryPath(c.valueName);
        EXPECT_TRUE(path.startsWith(XdgAutostart::Folder() + QStringLiteral("/tessaly-run-")));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".desktop")));
        const QString fileName = QFileInfo(path).fileName();
        // Entry file names use only ASCII letters, digits, dot, dash and underscore, even for the
        // non-ASCII name, whose original form is kept in X-Tessaly-RunValue.
        for (const QChar ch : fileName)
            EXPECT_TRUE(ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == '.' || ch == '-' || ch == '_'))
                << path.toStdString();
        const QStringList lines = fileText(path).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
        EXPECT_TRUE(lines.contains(c.execLine)) << fileText(path).toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("X-Tessaly-RunValue=") + c.valueName));
        EXPECT_TRUE(lines.contains(QStringLiteral("Hidden=false")));
    }
    // Distinct names, distinct files.
    EXPECT_NE(XdgAutostart::EntryPath(QStringLiteral("QalixSMS Server")),
        XdgAutostart::EntryPath(QStringLiteral("QalixSMS_Server")));
}

TEST_F(RunKeyTest, EmptiedValueDisablesButKeepsTheEntry)
{
    ASSERT_TRUE(runKey.Open());
    const QString name = QStringLiteral("QalixSMS Server");
    runKey.WriteString(name, QStringLiteral("/opt/tessaly/bin/Tessaly"));
    // An empty value keeps the file but marks it Hidden=true with no Exec line; writing a path
    // again brings the value back.
    runKey.WriteString(name, QString());
    EXPECT_TRUE(QFileInfo::exists(XdgAutostart::EntryPath(name)));
    EXPECT_EQ(runKey.ReadString(name), QString());
    const QStringList lines = fileText(XdgAutostart::EntryPath(name)).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Hidden=true")));
    for (const QString& l : lines)
        EXPECT_FALSE(l.startsWith(QStringLiteral("Exec="))) << l.toStdString();
    runKey.WriteString(name, QStringLiteral("/opt/new/Tessaly"));
    EXPECT_EQ(runKey.ReadString(name), QStringLiteral("/opt/new/Tessaly"));
}
}
