/*
 * Provides SQL Server's date functions (GETDATE, DATEDIFF, DATEADD, DATEPART), a Shamsi date text
 * and a readability test as SQLite scalar functions for the embedded database. Each function reads
 * its unit with unitOf and its date-time arguments with dateArg, which reads the UTF-8 text
 * through ReadEmbeddedDateBytes. Date-time results are written back as EmbeddedDateTimeText. In
 * the four date functions and Str_MiladiToShamsiStr, a NULL date argument gives NULL, while
 * unreadable text or an unknown unit sets an SQLite error. RegisterEmbeddedFunctions must run on a
 * connection's handle before its SQL uses these names, and GETDATE answers EmbeddedClock's time,
 * the same text throughout one BatchScope.
 */
#include "data/EmbeddedFunctions.h"
#include "data/EmbeddedClock.h"
#include "util/ShamsiDate.h"
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {
// Weekday is accepted by DATEPART only; DATEDIFF and DATEADD report it as an unknown unit.
enum class Unit { Year, Quarter, Month, Day, Hour, Minute, Second, Millisecond, Weekday };

// A text argument as SQLite hands it to a function: up to its first NUL.
QByteArrayView textOf(sqlite3_value* v)
{
    return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)));
}

// Matches bytes exactly, so the caller must trim and lower the text first. "dayofyear", "dy" and
// "y" map to Day, so DATEPART answers the day of the month for them.
std::optional<Unit> unitNamed(QByteArrayView lowerCase)
{
    static const struct {
        QByteArrayView name;
        Unit unit;
    } names[] = {
        {"year", Unit::Year}, {"yy", Unit::Year}, {"yyyy", Unit::Year},
        {"quarter", Unit::Quarter}, {"qq", Unit::Quarter}, {"q", Unit::Quarter},
        {"month", Unit::Month}, {"mm", Unit::Month}, {"m", Unit::Month},
        {"day", Unit::Day}, {"dd", Unit::Day}, {"d", Unit::Day}, {"dayofyear", Unit::Day}, {"dy", Unit::Day},
        {"y", Unit::Day},
        {"hour", Unit::Hour}, {"hh", Unit::Hour},
        {"minute", Unit::Minute}, {"mi", Unit::Minute}, {"n", Unit::Minute},
        {"second", Unit::Second}, {"ss", Unit::Second}, {"s", Unit::Second},
        {"millisecond", Unit::Millisecond}, {"ms", Unit::Millisecond},
        {"weekday", Unit::Weekday}, {"dw", Unit::Weekday}, {"w", Unit::Weekday},
    };
    for (const auto& n : names)
        if (n.name.size() == lowerCase.size() &&
            std::memcmp(n.name.data(), lowerCase.data(), size_t(n.name.size())) == 0)
            return n.unit;
    return std::nullopt;
}

// The unit named by the text, without blanks around it and in any case. A name of ASCII
// letters alone is folded byte by byte; any other text is trimmed and folded as Unicode.
std::optional<Unit> unitOf(sqlite3_value* v)
{
    // A unit given as a number or NULL is unknown, and the caller then reports an error.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const QByteArrayView text = textOf(v);
    // Twelve bytes hold the longest name, "millisecond" (11 letters).
    char lower[12];
    if (text.size() <= qsizetype(sizeof lower)) {
        qsizetype n = 0;
        for (; n < text.size(); ++n) {
            const char c = text[n];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                break;
            // Setting bit 0x20 lowers an ASCII capital, e.g. 'M' (0x4D) to 'm' (0x6D), and leaves
            // a small letter as it is.
            lower[n] = char(c | 0x20);
        }
        // Only when every byte was a letter; " Day " stops at the blank and goes through the
        // Unicode path below, where it is trimmed to "day".
        if (n == text.size())
            return unitNamed(QByteArrayView(lower, n));
    }
    return unitNamed(QString::fromUtf8(text).trimmed().toLower().toLatin1());
}

void unitError(sqlite3_context* ctx, const char* fn, sqlite3_value* v)
{
    const QByteArray msg = QByteArray(fn) + ": unknown date unit '" +
        QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v))) + "'";
    sqlite3_result_error(ctx, msg.constData(), -1);
}

// The fields of a date-time argument: nullopt for NULL (the result is then NULL), and an
// error reported for a text that is no date-time.
struct DateFields {
    QDate date;
    QTime time;
    // In a zone without daylight saving, so arithmetic on the wall-clock fields is exact.
    QDateTime utc() const { return QDateTime(date, time, Qt::UTC); }
};

// When *failed is true, an error result is already set and the caller must return without setting
// another; nullopt alone means the argument was NULL.
std::optional<DateFields> dateArg(sqlite3_context* ctx, const char* fn, sqlite3_value* v, bool* failed)
{
    *failed = false;
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    const QByteArrayView text = textOf(v);
    DateFields d;
    if (!ReadEmbeddedDateBytes(text, &d.date, &d.time)) {
        // The round trip through QString replaces bytes that are not valid UTF-8, so the error
        // message is valid UTF-8.
        const QByteArray msg = QByteArray(fn) + ": '" + QString::fromUtf8(text).toUtf8() + "' is not a date-time";
        sqlite3_result_error(ctx, msg.constData(), -1);
        *failed = true;
        return std::nullopt;
    }
    return d;
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Takes the UTC fields as local ones without converting, so the wall-clock fields stay as
// computed: 10:00 in UTC becomes the text "... 10:00:00".
QString dateTimeText(const QDateTime& utcFields)
{
    return EmbeddedDateTimeText(QDateTime(utcFields.date(), utcFields.time()));
}

qint64 msOfDay(const DateFields& d)
{
    return d.time.msecsSinceStartOfDay();
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray now = EmbeddedClock::NowUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto unit = unitOf(argv[0]);
    if (!unit || *unit == Unit::Weekday)
        return unitError(ctx, "DATEDIFF", argv[0]);
    bool failed = false;
    const auto a = dateArg(ctx, "DATEDIFF", argv[1], &failed);
    if (failed)
        return;
    const auto b = dateArg(ctx, "DATEDIFF", argv[2], &failed);
    if (failed)
        return;
    if (!a || !b)
        return sqlite3_result_null(ctx);
    // Counts boundaries crossed: from 2024-01-01 23:59 to 2024-01-02 00:01 gives Day 1 and Hour
    // 1*24 + 0 - 23 = 1.
    const qint64 days = a->date.daysTo(b->date);
    qint64 r = 0;
    switch (*unit) {
    case Unit::Year: r = b->date.year() - a->date.year(); break;
    case Unit::Quarter:
        // Counts quarters since year 0: December 2023 gives 8092 + 3 = 8095 and January 2024 gives
        // 8096 + 0, so the difference is 1.
        r = (b->date.year() * 4 + (b->date.month() - 1) / 3) - (a->date.year() * 4 + (a->date.month() - 1) / 3);
        break;
    case Unit::Month:
        r = (b->date.year() * 12 + b->date.month()) - (a->date.year() * 12 + a->date.month());
        break;
    case Unit::Day: r = days; break;
    case Unit::Hour: r = days * 24 + b->time.hour() - a->time.hour(); break;
    case Unit::Minute:
        r = days * 1440 + (b->time.hour() * 60 + b->time.minute()) - (a->time.hour() * 60 + a->time.minute());
        break;
    // Each time of day is cut to whole seconds before subtracting, so 10:00:00.999 to 10:00:01.000
    // counts 1.
    case Unit::Second: r = days * 86400 + msOfDay(*b) / 1000 - msOfDay(*a) / 1000; break;
    case Unit::Millisecond: r = days * 86400000 + msOfDay(*b) - msOfDay(*a); break;
    case Unit::Weekday: break;
    }
    sqlite3_result_int64(ctx, r);
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto unit = unitOf(argv[0]);
    if (!unit || *unit == Unit::Weekday)
        return unitError(ctx, "DATEADD", argv[0]);
    bool failed = false;
    const auto d = dateArg(ctx, "DATEADD", argv[2], &failed);
    if (failed)
        return;
    // A NULL count gives NULL; any other count is converted by sqlite3_value_int64, so the text
    // '3' adds 3.
    if (!d || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    const QDateTime from = d->utc();
    QDateTime r;
    switch (*unit) {
    // Adding years or months to a day the target month lacks gives that month's last day:
    // 2024-02-29 plus 1 year is 2025-02-28.
    case Unit::Year: r = from.addYears(int(n)); break;
    case Unit::Quarter: r = from.addMonths(int(n * 3)); break;
    case Unit::Month: r = from.addMonths(int(n)); break;
    case Unit::Day: r = from.addDays(n); break;
    case Unit::Hour: r = from.addSecs(n * 3600); break;
    case Unit::Minute: r = from.addSecs(n * 60); break;
    case Unit::Second: r = from.addSecs(n); break;
    case Unit::Millisecond: r = from.addMSecs(n); break;
    case Unit::Weekday: break;
    }
    resultText(ctx, dateTimeText(r));
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto unit = unitOf(argv[0]);
    if (!unit)
        return unitError(ctx, "DATEPART", argv[0]);
    bool failed = false;
    const auto d = dateArg(ctx, "DATEPART", argv[1], &failed);
    if (failed)
        return;
    if (!d)
        return sqlite3_result_null(ctx);
    int r = 0;
    switch (*unit) {
    case Unit::Year: r = d->date.year(); break;
    case Unit::Quarter: r = (d->date.month() - 1) / 3 + 1; break;
    case Unit::Month: r = d->date.month(); break;
    case Unit::Day: r = d->date.day(); break;
    case Unit::Hour: r = d->time.hour(); break;
    case Unit::Minute: r = d->time.minute(); break;
    case Unit::Second: r = d->time.second(); break;
    case Unit::Millisecond: r = d->time.msec(); break;
    // dayOfWeek runs from Monday 1 to Sunday 7; % 7 + 1 maps Sunday 7 to 1, Monday 1 to 2 and
    // Saturday 6 to 7.
    case Unit::Weekday: r = d->date.dayOfWeek() % 7 + 1; break;  // Sunday 1 ... Saturday 7
    }
    sqlite3_result_int(ctx, r);
}

void fnShamsi(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    bool failed = false;
    const auto d = dateArg(ctx, "Str_MiladiToShamsiStr", argv[0], &failed);
    if (failed)
        return;
    if (!d)
        return sqlite3_result_null(ctx);
    // Only the date is passed on; the time of the argument is dropped.
    resultText(ctx, ShamsiDateDigits(d->date));
}

// 1 when the value is NULL or a date-time text DATEDIFF and DATEADD can read that names a local
// time (as a date-time field reads it), else 0: a listing leaves such a row out instead of
// failing on it.
void fnIsReadableDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    QDate date;
    QTime time;
    // Reading alone accepts a time that a change of the clocks skips; LocalTimeExists adds that
    // test, looking at each day once within a BatchScope.
    const bool readable = ReadEmbeddedDateBytes(textOf(argv[0]), &date, &time) && LocalTimeExists(date, time);
    sqlite3_result_int(ctx, readable ? 1 : 0);
}
}

bool RegisterEmbeddedFunctions(sqlite3* db, QString* error)
{
    struct Fn {
        const char* name;
        int args;
        bool deterministic;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    // GETDATE has no deterministic flag, so SQLite calls it on each use instead of reusing its
    // result; the other functions' results depend only on their arguments.
    static const Fn fns[] = {
        {"GETDATE", 0, false, fnGetDate},
        {"DATEDIFF", 3, true, fnDateDiff},
        {"DATEADD", 3, true, fnDateAdd},
        {"DATEPART", 2, true, fnDatePart},
        {"Str_MiladiToShamsiStr", 1, true, fnShamsi},
        {"IsReadableDate", 1, true, fnIsReadableDate},
    };
    for (const Fn& f : fns) {
        // SQLITE_UTF8 makes SQLite hand text arguments over as UTF-8, the form textOf and
        // ReadEmbeddedDateBytes read.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QStringLiteral("cannot register SQLite function %1: %2")
                             .arg(QString::fromLatin1(f.name), QString::fromUtf8(sqlite3_errmsg(db)));
            // Stops at the first failure; the functions registered before it stay registered on
            // db.
            return false;
        }
    }
    return true;
}
