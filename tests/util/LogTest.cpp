// The log: the stored file, its levels, its rotation, the masking of secrets, several threads.
#include "util/Log.h"
#include "common/LogCapture.h"
#include "util/IniFile.h"
#include "util/OperatorLine.h"
#include "util/ProgramFolder.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Log::Level;

TEST(LogTest, LinesGoNowhereUntilOpened)
{
    // Closing first shuts the log whatever an earlier test left, so no level is enabled and
    // writing does nothing.
    Log::Close();
    EXPECT_FALSE(Log::Enabled(Level::Error));
    Log::Error(QStringLiteral("before the log is opened"));  // must not crash or write anywhere
    // LogCapture opens the log in its own file; the error written before it does not appear there.
    LogCapture log;
    EXPECT_TRUE(Log::IsOpen());
    EXPECT_EQ(Log::FilePath(), log.FilePath());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST(LogTest, LineCarriesTimeLevelProgramAndOneLineText)
{
    LogCapture log;
    Log::Warning(QStringLiteral("ارتباط با سرويس برقرار نمي باشد\r\nلطفا اتصال به اينترنت را بررسي نماييد"));
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 1);
    // Expected shape: a millisecond time stamp, the level name, a non-blank name with a bracketed
    // number, then the text with its CRLF folded into " / ".
    const QRegularExpression shape(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} WARNING \S+\[\d+\] ارتباط با سرويس برقرار نمي باشد / لطفا اتصال به اينترنت را بررسي نماييد$)"));
    EXPECT_TRUE(shape.match(lines.first()).hasMatch()) << lines.first().toStdString();
}

// One probe: the configured log level, the level of the line written, and whether that line should
// be kept.
struct LevelCase {
    Level configured;
    Level written;
    bool kept;
};

TEST(LogTest, LinesBelowTheLevelAreDropped)
{
    // Levels run Debug, Info, Warning, Error; a line is kept when its level is at or above the
    // configured one.
    const LevelCase cases[] = {
        {Level::Debug, Level::Debug, true},
        {Level::Info, Level::Debug, false},
        {Level::Info, Level::Info, true},
        {Level::Info, Level::Error, true},
        {Level::Warning, Level::Info, false},
        {Level::Warning, Level::Warning, true},
        {Level::Error, Level::Warning, false},
        {Level::Error, Level::Error, true},
    };
    for (const LevelCase& c : cases) {
        LogCapture log(c.configured);
        Log::Write(c.written, QStringLiteral("probe"));
        EXPECT_EQ(log.LinesWith(QStringLiteral("probe")).size(), c.kept ? 1 : 0)
            << int(c.configured) << " " << int(c.written);
    }
}

TEST(LogTest, LevelNamesAndTheSettingsFile)
{
    // Names are trimmed and matched without case, warn is accepted for Warning, and an empty or
    // unknown name falls back to Info.
    const std::pair<const char*, Level> names[] = {{"debug", Level::Debug}, {" DEBUG ", Level::Debug},
        {"info", Level::Info}, {"Warning", Level::Warning}, {"warn", Level::Warning}, {"error", Level::Error},
        {"", Level::Info}, {"verbose", Level::Info}};
    for (const auto& [text, level] : names)
        EXPECT_EQ(Log::ParseLevel(QString::fromUtf8(text)), level) << text;

    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    // ConfiguredLevel reads the Level key of the [Log] section in InitPrg.ini, in the program
    // folder.
    EXPECT_EQ(Log::ConfiguredLevel(), Level::Info) << "no settings file";
    IniFile ini(dir.filePath(QStringLiteral("InitPrg.ini")));
    ini.WriteString(QStringLiteral("Log"), QStringLiteral("Level"), QStringLiteral("debug"));
    EXPECT_EQ(Log::ConfiguredLevel(), Level::Debug);
    // OpenForProgram puts the log under Logs in the program folder, and at debug level it keeps
    // the debug line that is read back after Close.
    ASSERT_TRUE(Log::OpenForProgram());
    EXPECT_EQ(Log::FilePath(), dir.path() + QStringLiteral("/Logs/tessaly.log"));
    Log::Debug(QStringLiteral("debug line"));
    Log::Close();
    QFile f(dir.path() + QStringLiteral("/Logs/tessaly.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("debug line"));
    // The program folder is reset so later tests do not use the deleted temporary one.
    SetProgramFolder(QString());
}

TEST(LogTest, RotatesAtOneMebibyteKeepingFiveFiles)
{
    LogCapture log;
    const QString filler(200, QLatin1Char('x'));
    // About 7 MiB of numbered lines: more than the five files can hold.
    const int count = 7 * 1024 * 1024 / 260;
    for (int i = 0; i < count; ++i)
        Log::Info(QStringLiteral("line %1 %2").arg(i, 6, 10, QLatin1Char('0')).arg(filler));

    const QDir logs(log.Folder());
    // Rotation leaves exactly kKeptFiles files: the current one and numbered ones up to kKeptFiles
    // - 1, so the next number must not exist.
    EXPECT_EQ(logs.entryList(QDir::Files).size(), Log::kKeptFiles) << logs.entryList().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(log.FilePath() + QStringLiteral(".5")));
    // previousFirst starts just past the last line written. The current file must therefore end
    // with line count - 1, and each older file must end right before the next newer one begins.
    int previousFirst = count;
    for (int n = 0; n < Log::kKeptFiles; ++n) {
        const QFileInfo fi(n == 0 ? log.FilePath() : log.FilePath() + QLatin1Char('.') + QString::number(n));
        ASSERT_TRUE(fi.exists()) << n;
        EXPECT_LE(fi.size(), Log::kMaxFileBytes) << n;
        // A rotated file is within 300 bytes (about one line) of the limit, so files are rotated
        // only when nearly full.
        if (n > 0)
            EXPECT_GT(fi.size(), Log::kMaxFileBytes - 300) << "a rotated file is full: " << n;
        // Files hold consecutive lines, newest in the current file, none lost between them.
        const QStringList lines = log.Lines(n);
        ASSERT_FALSE(lines.isEmpty());
        const QRegularExpression number(QStringLiteral(" line (\\d{6}) "));
        const int first = number.match(lines.first()).captured(1).toInt();
        const int last = number.match(lines.last()).captured(1).toInt();
        EXPECT_EQ(last - first + 1, lines.size()) << n;
        EXPECT_EQ(last + 1, previousFirst) << n;
        previousFirst = first;
    }
    EXPECT_GT(previousFirst, 0) << "the oldest lines are gone";
}

TEST(LogTest, FollowsAFileMovedAwayByAnotherProgram)
{
    LogCapture log;
    Log::Info(QStringLiteral("before"));
    // Another program renames the current file; the next line must go to a fresh file at the
    // original path, not to the moved one.
    ASSERT_TRUE(QFile::rename(log.FilePath(), log.FilePath() + QStringLiteral(".1")));
    Log::Info(QStringLiteral("after"));
    EXPECT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines().first().endsWith(QStringLiteral("after")));
}

// A password of any length, registered or standing in a setting, an attribute or an element.
TEST(LogTest, PasswordsAreMaskedWhateverTheirLength)
{
    LogCapture log;
    for (const QString& pw : {QStringLiteral("q"), QStringLiteral("7z"), QStringLiteral("ab1"),
             QStringLiteral("s3cr3t"), QStringLiteral("a much longer pass phrase of forty chars!")}) {
        // Every line written with the registered password must show *** and keep no whole-word
        // copy of it.
        Log::AddSecret(pw);
        Log::Error(QStringLiteral("login failed for sa with %1 on server .").arg(pw));
        // Besides the bare text, the password stands after Password= in a connection string,
        // inside PWD={...}, and between Password elements.
        Log::Error(QStringLiteral("cannot connect: Password=%1;Persist Security Info=True").arg(pw));
        Log::Error(QStringLiteral("odbc: UID=sa;PWD={%1};TDS_Version=7.4").arg(pw));
        Log::Error(QStringLiteral("<Username>school</Username><Password>%1</Password>").arg(pw));
        Log::Error(QStringLiteral("proxy pass: %1").arg(pw));
        for (const QString& line : log.Lines()) {
            EXPECT_TRUE(line.contains(QStringLiteral("***"))) << line.toStdString();
            // Nothing of the password is left as a word of its own.
            const QRegularExpression word(QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(pw)));
            EXPECT_FALSE(word.match(line).hasMatch()) << line.toStdString();
        }
        // Removing the file keeps each password's check to its own lines.
        QFile::remove(log.FilePath());
    }
    // A short password leaves the words that merely hold its letters alone.
    Log::AddSecret(QStringLiteral("e"));
    EXPECT_EQ(Log::Masked(QStringLiteral("the server e")), QStringLiteral("the server ***"));
    EXPECT_EQ(Log::Masked(QStringLiteral("Server=.;Pass=;User=sa")), QStringLiteral("Server=.;Pass=***;User=sa"));
}

TEST(LogTest, ThreadsWriteWholeLines)
{
    LogCapture log;
    // Four threads write 2000 lines each at the same time. All 8000 must arrive, each matching the
    // whole shape, so no line was split or mixed with another.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i)
                Log::Info(QStringLiteral("thread %1 line %2 end").arg(t).arg(i));
        });
    for (std::thread& th : threads)
        th.join();
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 8000);
    const QRegularExpression shape(QStringLiteral(R"(INFO    \S+\[\d+\] thread \d line \d+ end$)"));
    for (const QString& line : lines)
        ASSERT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
}

// The kind and text passed to LogOperatorText, and the level name expected in the line.
struct OperatorCase {
    const char* kind;
    const char* text;
    const char* level;  // the level it is written at; "" when it is not written
};

// What the operator is shown, by kind and text: the tick's own texts at debug, the rest as news.
TEST(LogTest, OperatorTextsAtTheirLevels)
{
    // The two listed status texts and the pending count go to debug, and an empty status is not
    // written. Other status texts, plus balloon, dialog and answer, go to info; error goes to
    // error.
    const OperatorCase cases[] = {
        {"status", "بررسي کيت ها ...", "DEBUG"},
        {"status", "کنترل تردد ...", "DEBUG"},
        {"status", "", ""},
        {"status", "ارسال به 09120000001", "INFO"},
        {"pending", "3", "DEBUG"},
        {"balloon", "Qalix SMS: ورود به صورت Offline", "INFO"},
        {"dialog", "send confirmation: 3 messages", "INFO"},
        {"answer", "send", "INFO"},
        {"error", "statement qrSmsList failed: no such table", "ERROR"},
    };
    for (const OperatorCase& c : cases) {
        LogCapture log;
        LogOperatorText(QString::fromUtf8(c.kind), QString::fromUtf8(c.text));
        const QStringList lines = log.Lines();
        if (*c.level == 0) {
            EXPECT_TRUE(lines.isEmpty()) << c.kind << " " << c.text;
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.kind << " " << c.text;
        EXPECT_TRUE(lines.first().contains(QStringLiteral(" %1 ").arg(QLatin1String(c.level))))
            << lines.first().toStdString();
        const QString tail = QStringLiteral("[%1] %2").arg(QString::fromUtf8(c.kind), QString::fromUtf8(c.text));
        // Non-error lines end with the kind in brackets and then the text; an error line is only
        // required to end with the text.
        EXPECT_TRUE(c.level == std::string_view("ERROR") ? lines.first().endsWith(QString::fromUtf8(c.text))
                                                         : lines.first().endsWith(tail))
            << lines.first().toStdString();
    }
}

// A balloon that comes back on every inbox tick is news once: its repeats go to debug.
TEST(LogTest, ARepeatedBalloonIsNewsOnce)
{
    LogCapture log(Log::Level::Info);
    const QString text = QStringLiteral("Qalix SMS: repeated balloon %1").arg(QDateTime::currentMSecsSinceEpoch());
    // At Info level, five identical balloons leave one line, because the repeats are written at
    // debug and dropped.
    for (int i = 0; i < 5; ++i)
        LogOperatorText(QStringLiteral("balloon"), text);
    EXPECT_EQ(log.LinesWith(text).size(), 1);
    LogOperatorText(QStringLiteral("balloon"), QStringLiteral("Qalix SMS: another one"));
    // A different balloon in between resets the repeat check, so the text is written again.
    LogOperatorText(QStringLiteral("balloon"), text);
    EXPECT_EQ(log.LinesWith(text).size(), 2) << "after another balloon it is news again";
}

// A printer that is off for a weekend: its error every tick reaches the file once (the count
// follows ten minutes later, see RepeatFilterTest); another text at once; info lines all.
TEST(LogTest, RepeatedErrorsAndWarningsAreWrittenOnce)
{
    struct Case {
        Level level;
        int times;
        int lines;
    };
    // Error and warning repeats collapse to one line, while info and debug lines are all kept, so
    // the capture's default level also keeps debug.
    const Case cases[] = {
        {Level::Error, 100, 1},
        {Level::Warning, 100, 1},
        {Level::Info, 5, 5},
        {Level::Debug, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        LogCapture log;
        const QString text = QStringLiteral("main tick: receipt printing failed: the printer is off");
        for (int i = 0; i < c.times; ++i)
            Log::Write(c.level, text);
        EXPECT_EQ(log.LinesWith(text).size(), c.lines);
        Log::Write(c.level, QStringLiteral("main tick: receipt printing failed: no template"));
        // A different text at the same level is written at once and adds exactly one line.
        EXPECT_EQ(log.Lines().size(), c.lines + 1) << "another text is written at once";
    }
}

}  // namespace
