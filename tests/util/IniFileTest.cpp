/*
 * Tests IniFile on a file in a fresh temporary folder. Sections and keys match without regard to
 * case, writes leave the rest of the file byte for byte, and a failed write raises SettingsError.
 */
#include "util/IniFile.h"
#include "util/Errors.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("InitPrg.ini"));
    }
    // Replaces the whole file with the given bytes; readFile returns the bytes as they now stand.
    void writeFile(const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readFile()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(IniFileTest, InPlaceWriteKeepsCommentsAndForeignSections)
{
    writeFile(
        "; school database\r\n[DataBase]\r\nServer=SRV1\r\nType=sql\r\n\r\n[Quorvane]\r\nautostart=1\r\n\r\n[Other]\r\nKey=Value\r\n");
    IniFile ini(path);
    // The key is found whatever its case and is written back with the caller's spelling, as the
    // expected text shows.
    ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QStringLiteral("0"));
    // The section name matches in any case. The new key goes after the section's last key and
    // before its blank line, and every line keeps its CRLF ending.
    ini.WriteString(QStringLiteral("QUORVANE"), QStringLiteral("ReadSec"), QStringLiteral("45"));
    EXPECT_EQ(readFile(),
        QByteArray("; school database\r\n[DataBase]\r\nServer=SRV1\r\nType=sql\r\n\r\n[Quorvane]\r\n"
                   "AutoStart=0\r\nReadSec=45\r\n\r\n[Other]\r\nKey=Value\r\n"));
    IniFile again(path);
    EXPECT_EQ(
        again.ReadString(QStringLiteral("database"), QStringLiteral("SERVER"), QString()), QStringLiteral("SRV1"));
    EXPECT_EQ(again.ReadString(QStringLiteral("Quorvane"), QStringLiteral("readsec"), QStringLiteral("60")),
        QStringLiteral("45"));
}

TEST_F(IniFileTest, MissingFileSectionAndKeyGiveDefaultsAndWritesCreateThem)
{
    IniFile ini(path);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Quorvane")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QStringLiteral("1")),
        QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QStringLiteral("0"));
    // A missing file reads as empty; the first write creates it with the section and key,
    // CRLF-terminated.
    EXPECT_EQ(readFile(), QByteArray("[Quorvane]\r\nAutoStart=0\r\n"));
    EXPECT_TRUE(IniFile(path).SectionExists(QStringLiteral("quorvane")));
}

TEST_F(IniFileTest, CommentedKeyIsNotTheKey)
{
    // The line starting with a semicolon is skipped, and the surrounding quotes are stripped from
    // the value.
    writeFile("[DataBase]\n;Pass=old\nPass=\"secret value\"\n");
    IniFile ini(path);
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("DataBase"), QStringLiteral("Pass"), QString()), QStringLiteral("secret value"));
}

TEST_F(IniFileTest, UnwritableFileRaisesSettingsError)
{
    IniFile ini(dir.filePath(QStringLiteral("no-such-folder/InitPrg.ini")));
    EXPECT_THROW(
        ini.WriteString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QStringLiteral("60")), SettingsError);
}
}
