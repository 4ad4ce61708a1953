#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Solar Hijri date of a Gregorian date by the fixed arithmetic the school system uses
// (leap years every fourth year, no century rule). Only valid dates are converted.
struct ShamsiDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
ShamsiDate ToShamsi(const QDate& date);

// "YYYY/MM/DD" without any mark: what the database's date function returns (10 characters).
QString ShamsiDateDigits(const QDate& date);

// The right-to-left mark U+200F followed by "YYYY/MM/DD"; a null date-time (the zero date)
// gives "    /  /  " without the mark.
QString ShamsiDateText(const QDateTime& value);
