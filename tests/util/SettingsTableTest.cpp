// The settings table: where each key lives, what a missing or blank key reads as.
#include "util/SettingsTable.h"
#include "util/IniFile.h"
#include "util/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One expected row: the setting's id, the section and key it must live under, and the text
// ReadSetting must return in two cases. The first case is a file without the key; the second is
// the key written with only spaces after the equals sign.
struct KeyCase {
    Setting id;
    const char* section;
    const char* key;
    const char* missing;  // read when the key is absent
    const char* blank;  // read when the key is written "Key=   "
};

// What the program has always read for each key of InitPrg.ini.
const std::vector<KeyCase> kKeys = {
    {Setting::DataBaseType, "DataBase", "Type", "WIN", ""},
    {Setting::DataBaseServer, "DataBase", "Server", ".", ""},
    {Setting::DataBaseName, "DataBase", "DataBaseName", "", ""},
    {Setting::DataBaseUser, "DataBase", "User", "sa", ""},
    {Setting::DataBasePass, "DataBase", "Pass", "", ""},
    {Setting::DataBaseOdbcDriver, "DataBase", "OdbcDriver", "FreeTDS", ""},
    {Setting::DataBaseEncryption, "DataBase", "Encryption", "request", "request"},
    {Setting::QuorvaneAutoStart, "Quorvane", "AutoStart", "1", ""},
    {Setting::QuorvaneReadSec, "Quorvane", "ReadSec", "60", ""},
    {Setting::ProviderHost, "Provider", "Host", "http://127.0.0.1:8093", "http://127.0.0.1:8093"},
    {Setting::ProviderSmsNamespace, "Provider", "SmsNamespace", "http://tempuri.org/", "http://tempuri.org/"},
    {Setting::ProviderBoxNamespace, "Provider", "BoxNamespace", "http://tempuri.org/BoxService/",
        "http://tempuri.org/BoxService/"},
    {Setting::UpdateInfoFileURL, "Update", "InfoFileURL", "", ""},
    {Setting::UpdatePublicKey, "Update", "PublicKey", "", ""},
    {Setting::LogLevel, "Log", "Level", "info", "info"},
    {Setting::RetryNeverReceivedAfterSec, "Retry", "NeverReceivedAfterSec", "180", "180"},
    {Setting::RetryDelaysSec, "Retry", "DelaysSec", "60,120,300,600,1800", "60,120,300,600,1800"},
    {Setting::RetryLimitHours, "Retry", "LimitHours", "24", "24"},
    {Setting::RetryRestSec, "Retry", "RestSec", "180", "180"},
    {Setting::LeaseSec, "Lease", "LeaseSec", "30", "30"},
    {Setting::StatusListen, "Status", "Listen", "", ""},
    {Setting::StatusToken, "Status", "Token", "", ""},
    {Setting::StatusCertificate, "Status", "Certificate", "", ""},
    {Setting::StatusKey, "Status", "Key", "", ""},
};

// Each test gets its own temporary folder; path names an InitPrg.ini inside it that exists only
// once writeFile has run.
class SettingsTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("InitPrg.ini"));
    }
    void writeFile(const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SettingsTableTest, EveryKeyWithItsSectionAndDefaults)
{
    // The counts must match, so a setting added to the table without a row here fails instead of
    // going unchecked.
    ASSERT_EQ(SettingsTable().size(), kKeys.size());
    // One file holding every key blank. A section header is written each time the section differs
    // from the row before, so kKeys must keep the keys of a section together for each header to
    // appear once.
    QByteArray blankFile;  // the table's keys are grouped by section
    const char* section = "";
    for (const KeyCase& k : kKeys) {
        if (qstrcmp(section, k.section) != 0)
            blankFile += QByteArray("[") + k.section + "]\r\n";
        section = k.section;
        blankFile += QByteArray(k.key) + "=   \r\n";
    }
    writeFile(blankFile);
    const IniFile blank(path);
    // This file is never created, so every read from it shows the value used for a missing key.
    const IniFile none(dir.filePath(QStringLiteral("missing.ini")));
    for (const KeyCase& k : kKeys) {
        const SettingEntry& e = SettingOf(k.id);
        EXPECT_STREQ(e.section, k.section) << k.key;
        EXPECT_STREQ(e.key, k.key);
        // Example: DataBaseUser reads "sa" from the absent file but "" from the blank one, while
        // DataBaseEncryption reads "request" from both.
        EXPECT_EQ(ReadSetting(none, k.id), QString::fromUtf8(k.missing)) << k.key;
        EXPECT_EQ(ReadSetting(blank, k.id), QString::fromUtf8(k.blank)) << k.key;
        // A blank key must come back as an empty QString, not a null one; QString tells the two
        // apart.
        EXPECT_FALSE(ReadSetting(blank, k.id).isNull()) << k.key << ": an empty text, not a null one";
    }
}

// Section and key names differ in case from the table ("database", "TYPE", "server") and are still
// found. The spaces around Host and the quotes around BoxNamespace are dropped, and the backslash
// in the server name comes through unchanged.
TEST_F(SettingsTableTest, WrittenValuesAreReadAsWrittenInAnyCase)
{
    writeFile("[database]\r\nTYPE=sql\r\nserver=SRV1\\SCHOOL\r\n[Quorvane]\r\nReadSec=0\r\n"
              "[Provider]\r\nHost= https://sms.example.test:8443 \r\nBoxNamespace=\"http://box.test/\"\r\n");
    const IniFile ini(path);
    EXPECT_EQ(ReadSetting(ini, Setting::DataBaseType), "sql");
    EXPECT_EQ(ReadSetting(ini, Setting::DataBaseServer), "SRV1\\SCHOOL");
    EXPECT_EQ(ReadSetting(ini, Setting::QuorvaneReadSec), "0");
    // The Quorvane section is present but lacks AutoStart, so the missing-key value applies.
    EXPECT_EQ(ReadSetting(ini, Setting::QuorvaneAutoStart), "1") << "a missing key in a present section";
    EXPECT_EQ(ReadSetting(ini, Setting::ProviderHost), "https://sms.example.test:8443");
    EXPECT_EQ(ReadSetting(ini, Setting::ProviderBoxNamespace), "http://box.test/");
}

// The program folder is pointed at the test folder. SettingsFilePath then resolves there, and the
// ReadSetting overloads that take no IniFile read that file.
TEST_F(SettingsTableTest, FileBesideTheProgramAndWriteInPlace)
{
    writeFile("; kept\r\n[Quorvane]\r\nAutoStart=1\r\n");
    SetProgramFolder(dir.path());
    EXPECT_EQ(SettingsFilePath(), dir.path() + QStringLiteral("/InitPrg.ini"));
    IniFile ini(SettingsFilePath());
    WriteSetting(ini, Setting::QuorvaneAutoStart, QStringLiteral("0"));
    WriteSetting(ini, Setting::QuorvaneReadSec, QStringLiteral("45"));
    // The file-less reads see the written values; DataBaseUser, never written, still reads its
    // missing-key value.
    EXPECT_EQ(ReadSetting(Setting::QuorvaneAutoStart), "0");
    EXPECT_EQ(ReadSetting(Setting::QuorvaneReadSec), "45");
    EXPECT_EQ(ReadSetting(Setting::DataBaseUser), "sa");
    // The program folder is reset before the file check, so later tests do not resolve settings
    // into this test's folder.
    SetProgramFolder(QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The write is made in place: the comment line and the CRLF endings survive byte for byte,
    // AutoStart changes on its own line, and the absent ReadSec is added under the same section.
    EXPECT_EQ(f.readAll(), QByteArray("; kept\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=45\r\n"));
}

}  // namespace
