// The server functions registered on the embedded connection.
#include "common/EmbeddedDb.h"
#include "util/ShamsiDate.h"
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(EmbeddedFunctions, DateDifferencesCountUnitBoundaries)
{
    EmbeddedDb db;
    struct Case {
        const char* unit;
        const char* from;
        const char* to;
        QVariant count;
    };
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
        const QVariant v =
            db.scalar("SELECT DATEDIFF(?, ?, ?)", {c.unit, c.from ? QVariant(c.from) : QVariant(), QVariant(c.to)});
        if (c.count.isNull())
            EXPECT_TRUE(v.isNull()) << c.unit;
        else
            EXPECT_EQ(v.toLongLong(), c.count.toLongLong()) << c.unit << " " << c.from << " -> " << c.to;
    }
}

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
        if (c.expected.isNull())
            EXPECT_TRUE(v.isNull()) << c.sql;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.sql;
    }
}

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
