// The server functions registered on the embedded connection.
#include "common/EmbeddedDb.h"
#include "data/EmbeddedClock.h"
#include "util/ShamsiDate.h"
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <ctime>
#include <optional>

// DATEDIFF counts the unit boundaries crossed between the two times, not whole units elapsed. For
// example, 23:59:59 to midnight is one day, and 2023-12-15 to 2024-02-14 crosses two month starts,
// so it gives 2. A start later than the end gives a negative count (-2), and a NULL start gives
// NULL.
TEST(EmbeddedFunctions, DateDifferencesCountUnitBoundaries)
{
    EmbeddedDb db;
    // A null count means the result itself must be NULL.
    struct Case {
        const char* unit;
        const char* from;
        const char* to;
        QVariant count;
    };
    // Minutes count the same way: 09:56:59 to 10:00:00 crosses 09:57, 09:58, 09:59 and 10:00,
    // giving 4, while 09:57:00 to 10:00:59 crosses only three. Milliseconds do not move a second
    // until its boundary is reached.
    const std::vector<Case> cases = {
        {"day", "2024-05-14 23:59:59", "2024-05-15 00:00:00", 1},
        {"day", "2024-05-15 00:00:00", "2024-05-15 23:59:59.999", 0},
        {"day", "2024-05-15 10:00:00", "2024-05-13 10:00:00", -2},
        {"month", "2024-01-31 23:00:00", "2024-02-01 01:00:00", 1},
        {"month", "2024-02-01", "2024-02-29 23:59:59", 0},
        {"month", "2023-12-15", "2024-02-14", 2},
        {"year", "2023-12-31 23:59:59", "2024-01-01 00:00:00", 1},
        {"hour", "2024-05-15 09:59:59", "2024-05-15 10:00:00", 1},
        {"minute", "2024-05-15 09:56:59", "2024-05-15 10:00:00", 4},
        {"minute", "2024-05-15 09:57:00", "2024-05-15 10:00:59", 3},
        {"second", "2024-05-15 10:00:00.999", "2024-05-15 10:00:01", 1},
        {"second", "2024-05-15 10:00:00", "2024-05-15 10:00:00.999", 0},
        {"ss", "2024-05-15 09:59:40", "2024-05-15 10:00:00", 20},
        {"day", nullptr, "2024-05-15", QVariant()},
    };
    for (const Case& c : cases) {
        // A case with no start binds a null QVariant, so the function receives SQL NULL rather
        // than text.
        const QVariant v =
            db.scalar("SELECT DATEDIFF(?, ?, ?)", {c.unit, c.from ? QVariant(c.from) : QVariant(), QVariant(c.to)});
        if (c.count.isNull())
            EXPECT_TRUE(v.isNull()) << c.unit;
        else
            EXPECT_EQ(v.toLongLong(), c.count.toLongLong()) << c.unit << " " << c.from << " -> " << c.to;
    }
}

// The database's clock is fixed at construction, so GETDATE gives that instant with its
// milliseconds. DATEADD by months clamps to the month's last day (Jan 31 plus one month is Feb 29
// in 2024), and a date alone gains 00:00:00. Weekdays run from Sunday 2024-05-12 as 1 to Saturday
// as 7.
TEST(EmbeddedFunctions, DateArithmeticPartsAndShamsi)
{
    EmbeddedDb db(QDateTime(QDate(2024, 5, 15), QTime(10, 0, 0, 123)));
    struct Case {
        const char* sql;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {"SELECT GETDATE()", "2024-05-15 10:00:00.123"},
        {"SELECT DATEADD('month', 1, '2024-01-31 10:00:00')", "2024-02-29 10:00:00"},
        {"SELECT DATEADD('month', -1, '2024-03-31')", "2024-02-29 00:00:00"},
        {"SELECT DATEADD('hour', 24, '2024-05-14 10:00:00')", "2024-05-15 10:00:00"},
        {"SELECT DATEADD('second', -1, '2024-01-01 00:00:00')", "2023-12-31 23:59:59"},
        {"SELECT DATEADD('day', 1, NULL)", QVariant()},
        {"SELECT DATEPART('weekday', '2024-05-12')", 1},
        {"SELECT DATEPART('weekday', '2024-05-17 23:00:00')", 6},
        {"SELECT DATEPART('weekday', '2024-05-18')", 7},
        {"SELECT Str_MiladiToShamsiStr('2024-05-15 10:00:00')", ShamsiDateDigits(QDate(2024, 5, 15))},
        {"SELECT length(Str_MiladiToShamsiStr('2024-03-20'))", 10},
        {"SELECT Str_MiladiToShamsiStr(NULL)", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant v = db.scalar(c.sql);
        // Results are compared as text, so the date-times must match to the millisecond in the
        // database's format.
        if (c.expected.isNull())
            EXPECT_TRUE(v.isNull()) << c.sql;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.sql;
    }
}

// An unknown unit, an unreadable date and month 13 must each make the statement fail with a
// message from the database, not yield NULL.
TEST(EmbeddedFunctions, BadArgumentsAreErrors)
{
    EmbeddedDb db;
    for (const char* sql : {"SELECT DATEDIFF('fortnight', '2024-01-01', '2024-02-01')",
             "SELECT DATEDIFF('day', 'yesterday', '2024-02-01')", "SELECT DATEADD('day', 1, '2024-13-01')"}) {
        QSqlQuery q(db.db());
        EXPECT_FALSE(q.exec(sql)) << sql;
        EXPECT_FALSE(q.lastError().databaseText().isEmpty());
    }
}

namespace {
// The local time zone of the process while it lives (TZ as given), the earlier one afterwards.
class LocalZone {
public:
    // The earlier TZ, and whether there was one, are saved before it is overwritten so the
    // destructor can restore either state.
    explicit LocalZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library's local-time conversions use the new TZ right away, not the
        // zone read at start-up.
        tzset();
    }
    ~LocalZone()
    {
        // An unset TZ is unset again rather than set empty, so later tests run in the process's
        // original zone.
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_before;
};
}

// IsReadableDate answers what a date-time field's reading answers, for texts of every form and
// values of every type, in zones whose clocks change (a time they skip is no local time), within
// a statement's batch (where each day is looked at once) and outside one.
TEST(EmbeddedFunctions, ReadableDatesAreTheDatesAFieldReads)
{
    EmbeddedDb db;
    const std::vector<QVariant> values = {
        QVariant(), "2024-05-15 10:07:09", "2024-05-15 10:07:09.5", "2024-05-15", " 2024-05-15T10:07 ", "2024-02-29",
        "2023-02-29", "2024-04-31", "2024-05-15 24:00:00", "yesterday", "", QString::fromUtf8("٢٠٢٤-05-15"),
        QStringLiteral("2024-05-15 10:07:09").append(QChar(0)).append("x"), 20240515, 2.5,
        QByteArray("2024-05-15 10:07:09"), QByteArray("2024-05-15\xFF"),
        // The clocks move forward: Berlin 2024-03-31 02:00, Tehran 2021-03-22 00:00,
        // Lord Howe 2024-10-06 02:00 by half an hour; back: Berlin 2024-10-27 03:00.
        "2024-03-31 01:59:59.999", "2024-03-31 02:00:00", "2024-03-31 02:30", "2024-03-31 02:59:59", "2024-03-31 03:00",
        "2024-03-30 02:30:00", "2024-04-01 02:30:00", "2021-03-21 23:59:59", "2021-03-22 00:00", "2021-03-22 00:30:00",
        "2021-03-22 01:00", "2021-03-22 12:00", "2024-10-06 02:15", "2024-10-06 02:30", "2024-10-27 02:30:00",
        "1946-01-01 00:00", "1946-01-01 00:02:00", "1946-01-01 00:05",
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Tehran", "Australia/Lord_Howe"}) {
        // The zone lives for one iteration, so each zone is restored before the next is set.
        const LocalZone local(zone);
        for (const bool inBatch : {false, true}) {
            // The scope is emplaced only on the batch pass and ends with that pass, so every value
            // is checked both inside and outside a batch.
            std::optional<EmbeddedClock::BatchScope> batch;
            if (inBatch)
                batch.emplace();
            for (const QVariant& value : values) {
                SCOPED_TRACE(std::string(zone) + (inBatch ? " in a batch: " : ": ") + value.toString().toStdString());
                // What a field reads: the value as SQLite's text, up to a NUL as a function is given it.
                const QVariant text = db.scalar("SELECT CAST(? AS TEXT)", {value});
                // The expected answer comes from the value's text as SQLite casts it, cut at its
                // first NUL, and read by the same parser a field uses. NULL counts as readable.
                const bool expected =
                    text.isNull() || ParseEmbeddedDateTime(text.toString().section(QChar(0), 0, 0)).isValid();
                EXPECT_EQ(db.scalar("SELECT IsReadableDate(?)", {value}).toInt(), expected ? 1 : 0);
            }
        }
    }
    // In Berlin, inside a batch, 02:30 on 2024-03-31 falls in the hour the clocks skip and is
    // refused, while 03:00 is accepted.
    const LocalZone berlin("Europe/Berlin");
    EmbeddedClock::BatchScope batch;
    EXPECT_EQ(db.scalar("SELECT IsReadableDate('2024-03-31 02:30:00')").toInt(), 0) << "a time the clocks skip";
    EXPECT_EQ(db.scalar("SELECT IsReadableDate('2024-03-31 03:00:00')").toInt(), 1);
}

// Units are named in any case and with blanks around them, as T-SQL names them.
TEST(EmbeddedFunctions, UnitNamesInAnyCaseAndSpacing)
{
    EmbeddedDb db;
    struct Case {
        QString unit;
        QVariant difference;  // from 2024-05-14 23:00 to 2024-05-15 01:30; NULL: an error
    };
    // From 23:00 to 01:30 the next day, this gives 1 day, 2 hours, 150 minutes, 9000 seconds and
    // 9,000,000 milliseconds, while year, quarter and month ("mm") give 0. Non-breaking and em
    // spaces around a name are trimmed. Inner blanks, full-width or accented letters, extra
    // letters and "weekday" are errors.
    const std::vector<Case> cases = {
        {"day", 1}, {"DAY", 1}, {"Day", 1}, {" day", 1}, {"day ", 1}, {"\tdd\n", 1}, {"D", 1}, {"DayOfYear", 1},
        {"hh", 2}, {"HOUR", 2}, {"mi", 150}, {"N", 150}, {"Minute", 150}, {"SS", 9000}, {"ms", 9000000},
        {"yyyy", 0}, {"Q", 0}, {"mm", 0}, {QString::fromUtf8("day\u00A0"), 1}, {QString::fromUtf8("\u2003HOUR"), 2},
        {"days", {}}, {"", {}}, {"d ay", {}}, {"weekday", {}}, {QString::fromUtf8("ｄａｙ"), {}},
        {QString::fromUtf8("dáy"), {}}, {"millisecondss", {}}, {"dayofyearx", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        QSqlQuery q(db.db());
        q.prepare("SELECT DATEDIFF(?, '2024-05-14 23:00:00', '2024-05-15 01:30:00')");
        q.addBindValue(c.unit);
        // A run counts only if the statement executed and gave a row, so an error case must leave
        // this false.
        const bool ran = q.exec() && q.next();
        EXPECT_EQ(ran, !c.difference.isNull()) << q.lastError().text().toStdString();
        if (ran && !c.difference.isNull()) {
            EXPECT_EQ(q.value(0).toLongLong(), c.difference.toLongLong());
        }
    }
}
