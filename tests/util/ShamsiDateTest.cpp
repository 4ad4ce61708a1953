/*
 * Checks the conversion of Gregorian dates to Shamsi text written as year/month/day digits.
 * ShamsiDateText puts a right-to-left mark before the digits and turns a zero or null date-time
 * into a blank template, while ShamsiDateDigits returns the bare digits. The rows sit on the edges
 * the conversion has to get right: new year on 20 or 21 March, Esfand 29 or 30, the change from
 * 31-day to 30-day months, and years on either side of 1996 and 1997.
 */
#include "util/ShamsiDate.h"
#include <gtest/gtest.h>

namespace {
// U+200F is the Unicode right-to-left mark, which the text form puts first.
const QChar RLM(0x200F);

struct DateCase {
    QDate date;
    const char* expected;
    const char* why;
};

TEST(ShamsiDateText, TableOfDates)
{
    const DateCase cases[] = {
        {QDate(2009, 3, 21), "1388/01/01", "first day of a year"},
        {QDate(2009, 3, 20), "1387/12/30", "Esfand 30 of a leap year"},
        {QDate(2008, 3, 20), "1387/01/01", "Gregorian leap year from 1996 on: boundary 79"},
        {QDate(2008, 3, 19), "1386/12/29", "Esfand 29"},
        {QDate(2009, 1, 1), "1387/10/12", "offset 11 in a year after a leap year"},
        {QDate(2010, 1, 1), "1388/10/11", "offset 10"},
        {QDate(2010, 3, 20), "1388/12/29", "last day of a common year"},
        {QDate(2010, 3, 21), "1389/01/01", "next first day"},
        {QDate(2013, 3, 20), "1391/12/30", "Esfand 30 with offset 11"},
        {QDate(2013, 3, 21), "1392/01/01", "first day after it"},
        {QDate(1992, 3, 21), "1371/01/01", "leap year before 1996: boundary 80"},
        {QDate(1992, 3, 20), "1370/12/30", "last day under boundary 80"},
        {QDate(1993, 3, 20), "1371/12/29", "1993 is before the offset 11 applies"},
        {QDate(1996, 3, 19), "1374/12/29", "1996 already takes boundary 79"},
        {QDate(1996, 3, 20), "1375/01/01", "first day of 1375"},
        {QDate(1997, 3, 20), "1375/12/30", "1997: first year with offset 11"},
        {QDate(1997, 3, 21), "1376/01/01", "first day of 1376"},
        {QDate(1990, 6, 15), "1369/03/25", "a date before 1996"},
        {QDate(2009, 9, 22), "1388/06/31", "last day of the 31-day months"},
        {QDate(2009, 9, 23), "1388/07/01", "first day of the 30-day months"},
        {QDate(2009, 12, 21), "1388/09/30", "last day of Azar"},
    };
    for (const DateCase& c : cases) {
        const QString text = ShamsiDateText(QDateTime(c.date, QTime(0, 0)));
        EXPECT_EQ(text, RLM + QString::fromLatin1(c.expected)) << c.why;
        // Eleven characters are the mark plus the ten of yyyy/mm/dd, so months and days are always
        // padded to two digits.
        EXPECT_EQ(text.size(), 11) << c.why;
        EXPECT_EQ(ShamsiDateDigits(c.date), QString::fromLatin1(c.expected)) << c.why;
    }
}

TEST(ShamsiDateText, TimeOfDayDoesNotCount)
{
    const QDate d(2009, 3, 20);
    // Only the date counts, so the first and the last second of the same day give the same text.
    EXPECT_EQ(ShamsiDateText(QDateTime(d, QTime(0, 0))), ShamsiDateText(QDateTime(d, QTime(23, 59, 59))));
    EXPECT_EQ(ShamsiDateText(QDateTime(d, QTime(12, 30))), RLM + QStringLiteral("1387/12/30"));
}

TEST(ShamsiDateText, ZeroValueIsBlank)
{
    // The zero of the date-time value, 30 December 1899, and a null QDateTime both give the blank
    // template: spaces where the digits go, and no mark.
    EXPECT_EQ(ShamsiDateText(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QStringLiteral("    /  /  "));
    EXPECT_EQ(ShamsiDateText(QDateTime()), QStringLiteral("    /  /  "));
}
}
