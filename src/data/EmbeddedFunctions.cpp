#include "data/EmbeddedFunctions.h"
#include "data/EmbeddedClock.h"
#include "util/ShamsiDate.h"
#include <optional>
#include <sqlite3.h>

namespace {
enum class Unit { Year, Quarter, Month, Day, Hour, Minute, Second, Millisecond, Weekday };

std::optional<Unit> unitOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const QString u = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))).trimmed().toLower();
    if (u == "year" || u == "yy" || u == "yyyy")
        return Unit::Year;
    if (u == "quarter" || u == "qq" || u == "q")
        return Unit::Quarter;
    if (u == "month" || u == "mm" || u == "m")
        return Unit::Month;
    if (u == "day" || u == "dd" || u == "d" || u == "dayofyear" || u == "dy" || u == "y")
        return Unit::Day;
    if (u == "hour" || u == "hh")
        return Unit::Hour;
    if (u == "minute" || u == "mi" || u == "n")
        return Unit::Minute;
    if (u == "second" || u == "ss" || u == "s")
        return Unit::Second;
    if (u == "millisecond" || u == "ms")
        return Unit::Millisecond;
    if (u == "weekday" || u == "dw" || u == "w")
        return Unit::Weekday;
    return std::nullopt;
}

void unitError(sqlite3_context* ctx, const char* fn, sqlite3_value* v)
{
    const QByteArray msg = QByteArray(fn) + ": unknown date unit '" +
        QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v))) + "'";
    sqlite3_result_error(ctx, msg.constData(), -1);
}

// The argument as a date-time in a zone without daylight saving, so arithmetic on the
// wall-clock fields is exact; nullopt for NULL (the result is then NULL), and an error
// reported for a text that is no date-time.
std::optional<QDateTime> dateArg(sqlite3_context* ctx, const char* fn, sqlite3_value* v, bool* failed)
{
    *failed = false;
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)));
    QDate date;
    QTime time;
    if (!ReadEmbeddedDateFields(text, &date, &time)) {
        const QByteArray msg = QByteArray(fn) + ": '" + text.toUtf8() + "' is not a date-time";
        sqlite3_result_error(ctx, msg.constData(), -1);
        *failed = true;
        return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString textOf(const QDateTime& utcFields)
{
    return EmbeddedDateTimeText(QDateTime(utcFields.date(), utcFields.time()));
}

qint64 msOfDay(const QDateTime& d)
{
    return d.time().msecsSinceStartOfDay();
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, EmbeddedClock::NowText());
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
    const qint64 days = a->date().daysTo(b->date());
    qint64 r = 0;
    switch (*unit) {
    case Unit::Year: r = b->date().year() - a->date().year(); break;
    case Unit::Quarter:
        r = (b->date().year() * 4 + (b->date().month() - 1) / 3) - (a->date().year() * 4 + (a->date().month() - 1) / 3);
        break;
    case Unit::Month:
        r = (b->date().year() * 12 + b->date().month()) - (a->date().year() * 12 + a->date().month());
        break;
    case Unit::Day: r = days; break;
    case Unit::Hour: r = days * 24 + b->time().hour() - a->time().hour(); break;
    case Unit::Minute:
        r = days * 1440 + (b->time().hour() * 60 + b->time().minute()) - (a->time().hour() * 60 + a->time().minute());
        break;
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
    if (!d || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    QDateTime r;
    switch (*unit) {
    case Unit::Year: r = d->addYears(int(n)); break;
    case Unit::Quarter: r = d->addMonths(int(n * 3)); break;
    case Unit::Month: r = d->addMonths(int(n)); break;
    case Unit::Day: r = d->addDays(n); break;
    case Unit::Hour: r = d->addSecs(n * 3600); break;
    case Unit::Minute: r = d->addSecs(n * 60); break;
    case Unit::Second: r = d->addSecs(n); break;
    case Unit::Millisecond: r = d->addMSecs(n); break;
    case Unit::Weekday: break;
    }
    resultText(ctx, textOf(r));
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
    case Unit::Year: r = d->date().year(); break;
    case Unit::Quarter: r = (d->date().month() - 1) / 3 + 1; break;
    case Unit::Month: r = d->date().month(); break;
    case Unit::Day: r = d->date().day(); break;
    case Unit::Hour: r = d->time().hour(); break;
    case Unit::Minute: r = d->time().minute(); break;
    case Unit::Second: r = d->time().second(); break;
    case Unit::Millisecond: r = d->time().msec(); break;
    case Unit::Weekday: r = d->date().dayOfWeek() % 7 + 1; break;  // Sunday 1 ... Saturday 7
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
    resultText(ctx, ShamsiDateDigits(d->date()));
}

// 1 when the value is NULL or a date-time text DATEDIFF and DATEADD can read, else 0: a listing
// leaves such a row out instead of failing on it.
void fnIsReadableDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    sqlite3_result_int(ctx, ParseEmbeddedDateTime(text).isValid() ? 1 : 0);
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
    static const Fn fns[] = {
        {"GETDATE", 0, false, fnGetDate},
        {"DATEDIFF", 3, true, fnDateDiff},
        {"DATEADD", 3, true, fnDateAdd},
        {"DATEPART", 2, true, fnDatePart},
        {"Str_MiladiToShamsiStr", 1, true, fnShamsi},
        {"IsReadableDate", 1, true, fnIsReadableDate},
    };
    for (const Fn& f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QStringLiteral("cannot register SQLite function %1: %2")
                             .arg(QString::fromLatin1(f.name), QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    return true;
}
