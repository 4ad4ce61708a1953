// The lines on standard error under systemd (JOURNAL_STREAM names standard error): the level as the journal's
// priority prefix and no time stamp; lines below the log's level left out, errors and warnings
// always written, and a repeated error written once. Without JOURNAL_STREAM, or with one that
// names another stream (inherited from a parent), the same lines from the log's level on,
// timestamped, every repeat written.
#include "common/EnvGuard.h"
#include "common/LogCapture.h"
#include "common/StandardErrorCapture.h"
#include "util/Log.h"
#include "util/OperatorLine.h"
#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using Log::Level;

struct LineCase {
    const char* kind;
    const char* text;
    Level logLevel;  // [Log] Level
    const char* journal;  // the line under the journal; "" when none is written
};

// The text made unique per run, so the repeat rule never holds back a line of another case.
QString unique(const char* text)
{
    static int n = 0;
    return QString::fromUtf8(text) + QStringLiteral(" #%1").arg(++n);
}

TEST(JournalLineTest, LevelAsPriorityPrefixWithoutTimeStamp)
{
    const LineCase cases[] = {
        {"error", "statement qrSmsList failed", Level::Info, "<3>[error] "},
        {"warning", "credit low", Level::Info, "<4>[warning] "},
        {"service", "running", Level::Info, "<6>[service] "},
        {"balloon", "Qalix SMS: ورود به صورت Offline", Level::Info, "<6>[balloon] "},
        {"status", "بررسي کيت ها ...", Level::Debug, "<7>[status] "},
        {"pending", "3", Level::Debug, "<7>[pending] "},
        // Below the log's level: not on the journal.
        {"status", "بررسي کيت ها ...", Level::Info, ""},
        {"pending", "3", Level::Info, ""},
        {"service", "running", Level::Warning, ""},
        // Errors and warnings always.
        {"error", "statement qrSmsList failed", Level::Error, "<3>[error] "},
        {"warning", "credit low", Level::Error, "<4>[warning] "},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        LogCapture log(c.logLevel);
        // Tick status texts are matched whole: keep them as they are.
        const QString text = QString::fromUtf8(c.kind) == QLatin1String("status") ? QString::fromUtf8(c.text)
                                                                                   : unique(c.text);
        QString journal;
        QString plain;
        {
            StandardErrorCapture err;
            const EnvGuard journalStream("JOURNAL_STREAM", err.Stream());
            WriteOperatorLine(QString::fromUtf8(c.kind), text);
            journal = err.Text();
        }
        for (const QByteArray& other : {QByteArray(), QByteArray("8:12345")}) {
            const EnvGuard journalStream("JOURNAL_STREAM", other);
            StandardErrorCapture err;
            WriteOperatorLine(QString::fromUtf8(c.kind), text);
            plain += err.Text();
        }
        if (*c.journal == 0)
            EXPECT_TRUE(journal.isEmpty()) << journal.toStdString();
        else
            EXPECT_EQ(journal, QString::fromUtf8(c.journal) + text + QLatin1Char('\n'));
        // Without the journal: the same lines (no repeat rule), timestamped.
        const QRegularExpression stamped(QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[%1\] %2\n){2}$)")
                                             .arg(QString::fromUtf8(c.kind), QRegularExpression::escape(text)));
        if (*c.journal == 0)
            EXPECT_TRUE(plain.isEmpty()) << plain.toStdString();
        else
            EXPECT_TRUE(stamped.match(plain).hasMatch()) << plain.toStdString();
    }
}

TEST(JournalLineTest, ProgramLineIsAnErrorUnderTheJournal)
{
    LogCapture log;
    const QString text = unique("start-up failed: no display");
    QString journal;
    {
        StandardErrorCapture err;
        const EnvGuard journalStream("JOURNAL_STREAM", err.Stream());
        WriteProgramLine(QStringLiteral("Tessaly"), text);
        journal = err.Text();
    }
    EXPECT_EQ(journal, QStringLiteral("<3>Tessaly: ") + text + QLatin1Char('\n'));
    qunsetenv("JOURNAL_STREAM");
    StandardErrorCapture err;
    WriteProgramLine(QStringLiteral("Tessaly"), text);
    EXPECT_EQ(err.Text(), QStringLiteral("Tessaly: ") + text + QLatin1Char('\n'));
}

struct RepeatCase {
    const char* kind;
    int times;
    int journalLines;  // lines of the text on the journal
    int plainLines;  // without the journal
};

TEST(JournalLineTest, RepeatedErrorsAndWarningsAreWrittenOnce)
{
    const RepeatCase cases[] = {
        {"error", 100, 1, 100},
        {"warning", 100, 1, 100},
        {"balloon", 5, 5, 5},  // info: not held back
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.kind);
        LogCapture log;
        const QString text = unique("main tick: receipt printing failed: the printer is off");
        const auto count = [&](bool underJournal) {
            StandardErrorCapture err;
            const EnvGuard journalStream("JOURNAL_STREAM", underJournal ? err.Stream() : QByteArray());
            for (int i = 0; i < c.times; ++i)
                WriteOperatorLine(QString::fromUtf8(c.kind), text);
            return err.Text().count(text);
        };
        EXPECT_EQ(count(true), c.journalLines);
        EXPECT_EQ(count(false), c.plainLines);
    }
}

TEST(JournalLineTest, QtMessagesCarryTheirPriority)
{
    MaskQtMessages();
    LogCapture log(Level::Info);
    const QString warning = unique("QSqlDatabasePrivate::removeDatabase: connection still in use");
    const QString debug = unique("a Qt debug message");
    StandardErrorCapture err;
    const EnvGuard journalStream("JOURNAL_STREAM", err.Stream());
    qWarning().noquote() << warning;
    qDebug().noquote() << debug;  // below the log's level
    EXPECT_EQ(err.Text(), QStringLiteral("<4>") + warning + QLatin1Char('\n'));
}

}  // namespace
