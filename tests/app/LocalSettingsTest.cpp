// The settings file, the inbox interval and the autostart entries.
#include "app/TFrmMain.h"
#include "common/EnvGuard.h"
#include "common/Gateway.h"
#include "common/PackagedFolder.h"
#include "common/ReadOnlySettings.h"
#include "common/RecordedDialogs.h"
#include "components/Dialogs.h"
#include "components/TNumericEdit.h"
#include "util/IniFile.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Writes a whole InitPrg.ini with CRLF line ends: a leading comment, a DataBase section and a
// foreign Other section, followed by the given section text. An ASSERT in this void helper returns
// only from the helper, so the test goes on after a failed open.
void writeIni(Gateway& g, const QByteArray& quorvane)
{
    QFile f(g.db.folder() + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "; school settings\r\n[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n\r\n[Other]\r\nKeep=me\r\n" +
        quorvane);
}

// One row of loading: the raw section text, whether the start switch ends up ticked, the interval
// as the field shows it and in milliseconds, and whether the timer actually fires.
struct SettingsCase {
    const char* name;
    QByteArray quorvane;
    bool ticked;
    QString intervalText;
    int intervalMs;
    bool timerFires;
};
// gtest prints a failing parameter with this, showing the row's name instead of its bytes.
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}
}

class LoadSettingsTest : public ::testing::TestWithParam<SettingsCase> { };

// Each row loads into a fresh gateway. The timer is always left enabled, but Running() tells
// whether it fires: with an interval of 0 it is enabled and never runs.
TEST_P(LoadSettingsTest, AppliesSwitchAndInterval)
{
    const SettingsCase& c = GetParam();
    Gateway g;
    writeIni(g, c.quorvane);
    g.form->LoadSettings();
    EXPECT_EQ(g.form->cbStart->isChecked(), c.ticked);
    EXPECT_EQ(g.form->EdtReadSec->GetText(), c.intervalText);
    EXPECT_EQ(g.form->TimerRecSms->Interval(), c.intervalMs);
    EXPECT_TRUE(g.form->TimerRecSms->Enabled());
    EXPECT_EQ(g.form->TimerRecSms->Running(), c.timerFires);
}

// A missing section gives a ticked switch and 60 s. Only the exact text "1" ticks the switch, so
// "01" and "yes" leave it unticked. A missing ReadSec gives 60 s, but one that is letters, empty
// or beyond int range falls back to 20 s. For example, ReadSec=45 shows "45" and sets 45000 ms.
// The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Cases, LoadSettingsTest,
    ::testing::Values(SettingsCase {"NoSection", "", true, "60", 60000, true},
        SettingsCase {"Defaults", "[Quorvane]\r\nAutoStart=1\r\nReadSec=45\r\n", true, "45", 45000, true},
        SettingsCase {"LeadingZeroIsNotOne", "[Quorvane]\r\nAutoStart=01\r\n", false, "60", 60000, true},
        SettingsCase {"Word", "[Quorvane]\r\nAutoStart=yes\r\n", false, "60", 60000, true},
        SettingsCase {"ZeroSecondsNeverFires", "[Quorvane]\r\nReadSec=0\r\n", true, "0", 0, false},
        SettingsCase {"LettersGiveTwenty", "[Quorvane]\r\nReadSec=abc\r\n", true, "20", 20000, true},
        SettingsCase {"EmptyGivesTwenty", "[Quorvane]\r\nReadSec=\r\n", true, "20", 20000, true},
        SettingsCase {"TooLargeGivesTwenty", "[Quorvane]\r\nReadSec=99999999999\r\n", true, "20", 20000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// AutoStart=01 counts as unticked, and unticking writes an empty value under the existing
// run-entry name instead of removing that name.
TEST(LocalSettings, UntickedSwitchEmptiesTheAutostartValue)
{
    Gateway g;
    FakeAutostart& runKey = g.platform.autostart();
    runKey.values.insert(QStringLiteral("QalixSMS Server"), QStringLiteral("/old/Tessaly"));
    writeIni(g, "[Quorvane]\r\nAutoStart=01\r\n");
    g.form->LoadSettings();
    EXPECT_FALSE(g.form->cbStart->isChecked());
    // The value stays, emptied.
    EXPECT_TRUE(runKey.values.contains(QStringLiteral("QalixSMS Server")));
    EXPECT_EQ(runKey.values.value(QStringLiteral("QalixSMS Server")), QString());
}

// Unticking the switch leaves the connect button shown. Ticking it again connects first, which
// hides the button, and then writes the running executable's full path as the run-entry value.
TEST(LocalSettings, TickingWhileDisconnectedConnectsFirstThenWritesThePath)
{
    Gateway g;
    g.Connect();
    g.form->cbStart->setChecked(false);
    ASSERT_TRUE(g.form->ConnectButtonShown());
    g.form->cbStart->setChecked(true);
    EXPECT_FALSE(g.form->ConnectButtonShown());
    EXPECT_EQ(g.platform.autostart().values.value(QStringLiteral("QalixSMS Server")),
        QCoreApplication::applicationFilePath());
}

// Here the run entry is keyed by the executable's file name, the last '/' section of its path. A
// stale value under that name is replaced by the current path.
TEST(LocalSettings, RefreshRunEntryWritesTheExecutablesOwnValue)
{
    Gateway g;
    const QString name = QCoreApplication::applicationFilePath().section('/', -1);
    g.platform.autostart().values.insert(name, QStringLiteral("/moved/away"));
    g.form->RefreshRunEntry();
    EXPECT_EQ(g.platform.autostart().values.value(name), QCoreApplication::applicationFilePath());
}

// With the autostart store unusable, neither loading nor refreshing throws, stores a value or
// shows a dialog.
TEST(LocalSettings, UnusableAutostartWritesNothingAndSaysNothing)
{
    Gateway g;
    g.platform.autostart().usable = false;
    writeIni(g, "[Quorvane]\r\nAutoStart=0\r\n");
    EXPECT_NO_THROW(g.form->LoadSettings());
    EXPECT_FALSE(g.form->cbStart->isChecked());
    EXPECT_NO_THROW(g.form->RefreshRunEntry());
    EXPECT_TRUE(g.platform.autostart().values.isEmpty());
    EXPECT_TRUE(RecordedDialogs().isEmpty());
}

// Saving rewrites only the section's keys: AutoStart becomes "0" from the unticked switch and
// ReadSec keeps "30". Both comments, the DataBase key and the Other section come back with their
// CRLF line ends.
TEST(LocalSettings, SaveKeepsCommentsAndForeignSections)
{
    Gateway g;
    writeIni(g, "[Quorvane]\r\n; interval in seconds\r\nReadSec=30\r\nAutoStart=1\r\n");
    g.form->LoadSettings();
    g.form->cbStart->setChecked(false);
    g.form->SaveSettings();
    QFile f(g.db.folder() + QStringLiteral("InitPrg.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("; school settings")));
    EXPECT_TRUE(text.contains(QStringLiteral("; interval in seconds")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Other]\r\nKeep=me")));
    EXPECT_TRUE(text.contains(QStringLiteral("DataBaseName=db/school.sqlite")));
    IniFile ini(g.db.folder() + QStringLiteral("InitPrg.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QString()), QStringLiteral("30"));
}

// With no section, loading takes the defaults (ticked, 60), and saving creates the section holding
// "1" and "60".
TEST(LocalSettings, SaveAddsTheSectionWhenMissing)
{
    Gateway g;
    writeIni(g, "");
    g.form->LoadSettings();
    g.form->SaveSettings();
    IniFile ini(g.db.folder() + QStringLiteral("InitPrg.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QString()), QStringLiteral("60"));
}

// A packaged install whose settings file the operator may read but not write: the exit saves
// the switch and the interval to the operator's own file, and the next start reads them from
// there before the settings file.
TEST(LocalSettings, PackagedOperatorSavesToTheirOwnFileAndReadsItFirst)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString settingsFile = root.filePath(QStringLiteral("etc/InitPrg.ini"));
    const QString ownFile = root.filePath(QStringLiteral("home/.config/tessaly/InitPrg.ini"));
    QDir().mkpath(root.filePath(QStringLiteral("etc")));
    QDir().mkpath(root.filePath(QStringLiteral("home")));
    // HOME points into the temporary root and XDG_CONFIG_HOME is emptied, so the operator's own
    // file is expected at home/.config/tessaly, as ownFile names. The guards are declared before
    // the gateway, so the gateway is destroyed while they still hold.
    EnvGuard home("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    EnvGuard config("XDG_CONFIG_HOME", QByteArray());
    Gateway g;
    const QByteArray system = "[Quorvane]\r\nAutoStart=1\r\nReadSec=30\r\n";
    {
        QFile f(settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(system);
    }
    // The Paths text names the etc file as SettingsFile, which is why the asserts below see its
    // values 1 and 30.
    PackagedFolder packaged(g.db.folder(), QStringLiteral("[Paths]\nSettingsFile=%1\n").arg(settingsFile).toUtf8());
    g.form->LoadSettings();
    ASSERT_TRUE(g.form->cbStart->isChecked());
    ASSERT_EQ(g.form->EdtReadSec->GetText(), QStringLiteral("30"));
    g.form->cbStart->setChecked(false);
    g.form->EdtReadSec->SetText(QStringLiteral("45"));
    {
        // While readOnly lives, the settings file cannot be written. Setting the field to 20
        // before reloading shows that the 45 checked below comes back from the saved file and not
        // from the field.
        ReadOnlySettings readOnly(root.path(), settingsFile, root.filePath(QStringLiteral("home")));
        ASSERT_TRUE(readOnly.Ready());
        g.form->SaveSettings();
        g.form->EdtReadSec->SetText(QStringLiteral("20"));
        g.form->LoadSettings();
    }
    EXPECT_FALSE(g.form->cbStart->isChecked());
    EXPECT_EQ(g.form->EdtReadSec->GetText(), QStringLiteral("45"));
    EXPECT_EQ(g.form->TimerRecSms->Interval(), 45000);
    QFile saved(settingsFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Byte for byte the same as the text written at the start.
    EXPECT_EQ(saved.readAll(), system) << "the settings file is left as it was";
    IniFile own(ownFile);
    EXPECT_EQ(own.ReadString(QStringLiteral("Quorvane"), QStringLiteral("AutoStart"), QString()), QStringLiteral("0"));
    EXPECT_EQ(own.ReadString(QStringLiteral("Quorvane"), QStringLiteral("ReadSec"), QString()), QStringLiteral("45"));
}
