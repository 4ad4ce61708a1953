// The date-time texts of the embedded database, read and written: the common texts take a
// short way, every other text the general reading; both must agree on every text.
#include "data/EmbeddedClock.h"
#include <gtest/gtest.h>

TEST(EmbeddedDateText, ReadsEveryFormAndRejectsTheRest)
{
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: not a date-time
    };
    const QDate may15(2024, 5, 15);
    const std::vector<Case> cases = {
        {"2024-05-15", QDateTime(may15, QTime(0, 0))},
        {"2024-05-15 10:07", QDateTime(may15, QTime(10, 7))},
        {"2024-05-15T10:07", QDateTime(may15, QTime(10, 7))},
        {"2024-05-15 10:07:09", QDateTime(may15, QTime(10, 7, 9))},
        {"2024-05-15 10:07:09.5", QDateTime(may15, QTime(10, 7, 9, 500))},
        {"2024-05-15 10:07:09.25", QDateTime(may15, QTime(10, 7, 9, 250))},
        {"2024-05-15 10:07:09.123", QDateTime(may15, QTime(10, 7, 9, 123))},
        {"2024-05-15 10:07:09.123456789", QDateTime(may15, QTime(10, 7, 9, 123))},
        {" 2024-05-15 10:07:09 ", QDateTime(may15, QTime(10, 7, 9))},
        {"\t2024-05-15\n", QDateTime(may15, QTime(0, 0))},
        {"0999-01-02", QDateTime(QDate(999, 1, 2), QTime(0, 0))},
        {"2024-05-15 10:07:09.1234567890", {}},
        {"2024-05-15 10:07:09.", {}},
        {"2024-05-15 10:07:", {}},
        {"2024-05-15 10", {}},
        {"2024-05-15x10:07", {}},
        {"2024-5-15", {}},
        {"2024/05/15", {}},
        {"2024-02-30", {}},
        {"2024-13-01", {}},
        {"0000-01-01", {}},
        {"2024-05-15 24:00", {}},
        {"2024-05-15 10:60", {}},
        {"2024-05-15 10:07:60", {}},
        {"2024-05-1a", {}},
        {"", {}},
        {"yesterday", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime read = ParseEmbeddedDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(read.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected);
        }
    }
}

TEST(EmbeddedDateText, WritesFixedWidthFieldsAndMillisecondsOnlyWhenSet)
{
    struct Case {
        QDateTime value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {QDateTime(QDate(2024, 5, 15), QTime(9, 5, 3)), "2024-05-15 09:05:03"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 7)), "2024-12-31 23:59:59.007"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 250)), "2024-01-01 00:00:00.250"},
        {QDateTime(QDate(999, 3, 4), QTime(1, 2, 3)), "0999-03-04 01:02:03"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "9999-12-31 23:59:59.999"},
        {QDateTime(QDate(10000, 1, 1), QTime(0, 0)), "10000-01-01 00:00:00"},
        {QDateTime(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EmbeddedDateTimeText(c.value), QString::fromLatin1(c.text));
        if (c.value.isValid() && c.value.date().year() <= 9999) {
            EXPECT_EQ(ParseEmbeddedDateTime(EmbeddedDateTimeText(c.value)), c.value);
        }
    }
}
