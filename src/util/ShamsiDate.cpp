/*
 * Converts a Gregorian QDate to a Solar Hijri year, month and day by integer arithmetic on the day
 * of the year, then formats it as zero-padded digits or, for display, behind a right-to-left mark.
 */
#include "util/ShamsiDate.h"

namespace {
const int kCommonYear[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const int kLeapYear[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
}

ShamsiDate ToShamsi(const QDate& date)
{
    const int y = date.year();
    const bool leap = y % 4 == 0;
    // d is the day of the year: the days before the month from the table (the leap table when the
    // year divides by 4), plus the day; 2024-03-20 gives 60 + 20 = 80.
    int d = (leap ? kLeapYear : kCommonYear)[date.month() - 1] + date.day();
    const int k = (leap && y < 1996) ? 80 : 79;

    ShamsiDate s;
    if (d > k) {
        d -= k;
        s.year = y - 621;
        // Past k, the first six months take 31 days each: with k 79, d 80 becomes 1, so 2024-03-20
        // is 1403/01/01.
        if (d <= 186) {
            s.day = d % 31;
            s.month = d / 31 + 1;
            if (d % 31 == 0) {
                s.day = 31;
                s.month = d / 31;
            }
        } else {
            d -= 186;
            s.day = d % 30;
            s.month = d / 30 + 7;
            if (d % 30 == 0) {
                s.day = 30;
                s.month = d / 30 + 6;
            }
        }
    } else {
        s.year = y - 622;
        const int e = (!leap && y > 1996 && y % 4 == 1) ? 11 : 10;
        d += e;
        s.day = d % 30;
        s.month = d / 30 + 10;
        if (d % 30 == 0) {
            s.day = 30;
            s.month = d / 30 + 9;
        }
    }
    return s;
}

QString ShamsiDateDigits(const QDate& date)
{
    const ShamsiDate s = ToShamsi(date);
    return QStringLiteral("%1/%2/%3")
        .arg(s.year)
        .arg(s.month, 2, 10, QLatin1Char('0'))
        .arg(s.day, 2, 10, QLatin1Char('0'));
}

QString ShamsiDateText(const QDateTime& value)
{
    // The zero date-time (no date) of the system's date type is 1899-12-30 00:00.
    if (!value.isValid() || value == QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        return QStringLiteral("    /  /  ");
    return QString(QChar(0x200F)) + ShamsiDateDigits(value.date());
}
