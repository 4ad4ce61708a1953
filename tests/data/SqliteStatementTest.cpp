// A kept SQLite statement: what it binds comes back as the same kind of value, bound values
// stay bound from one execution to the next, and failures carry SQLite's message.
#include "data/SqliteStatement.h"
#include "util/Errors.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// An in-memory SQLite database for one test, closed when it goes out of scope; the result of
// opening is not checked.
struct MemoryDb {
    sqlite3* db = nullptr;
    MemoryDb() { sqlite3_open(":memory:", &db); }
    ~MemoryDb() { sqlite3_close(db); }
};

// Binds the value to the one placeholder of SELECT ?, steps once and returns column 0 as
// SqliteStatement reads it; Bind takes a zero-based index.
QVariant roundTrip(sqlite3* db, const QVariant& value)
{
    SqliteStatement select(db, QStringLiteral("SELECT ?"));
    select.Bind(0, value);
    EXPECT_TRUE(select.Step());
    return select.Value(0);
}
}

// A null QString binds as NULL but an empty one stays text. Ints and bools come back as qlonglong,
// and bytes keep an embedded zero.
TEST(SqliteStatement, BoundValuesComeBackAsTheirKind)
{
    MemoryDb m;
    struct Case {
        const char* name;
        QVariant bound;
        QVariant read;
    };
    const std::vector<Case> cases = {
        {"null", QVariant(), QVariant()},
        {"null text", QVariant(QString()), QVariant()},
        {"empty text", QString(QLatin1String("")), QString(QLatin1String(""))},
        {"Persian text", QString::fromUtf8("سلام دنیا"), QString::fromUtf8("سلام دنیا")},
        {"int", 42, qlonglong(42)},
        {"large integer", qlonglong(1) << 40, qlonglong(1) << 40},
        {"true", true, qlonglong(1)},
        {"double", 2.5, 2.5},
        {"bytes", QByteArray("a\0b", 3), QByteArray("a\0b", 3)},
        {"date as text", QStringLiteral("2024-05-15 10:00:00"), QStringLiteral("2024-05-15 10:00:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant read = roundTrip(m.db, c.bound);
        // Nullness is compared first; type and value only for non-null results, since a null read
        // carries no meaningful type.
        EXPECT_EQ(read.isNull(), c.read.isNull());
        if (!c.read.isNull()) {
            EXPECT_EQ(read.typeId(), c.read.typeId());
            EXPECT_EQ(read, c.read);
        }
    }
}

TEST(SqliteStatement, KeepsItsBindingsAcrossExecutionsAndFailsWithSqlitesMessage)
{
    MemoryDb m;
    // A temporary statement runs the CREATE once and is destroyed at the end of the line.
    SqliteStatement(m.db, QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT NOT NULL)")).Step();
    SqliteStatement insert(m.db, QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"));
    insert.Bind(0, 1);
    insert.Bind(1, QStringLiteral("x"));
    // Step returns false when the statement yields no row, as an INSERT does.
    EXPECT_FALSE(insert.Step());
    insert.Reset();
    insert.Bind(0, 2);  // b stays "x"
    EXPECT_FALSE(insert.Step());
    insert.Reset();

    SqliteStatement count(m.db, QStringLiteral("SELECT count(*) FROM t WHERE b = 'x'"));
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Value(0).toInt(), 2);
    // The column name is the expression's text as SQLite reports it.
    EXPECT_EQ(count.ColumnName(0), QStringLiteral("count(*)"));

    // Binding NULL to b makes the next Step throw a DatabaseError carrying SQLite's NOT NULL
    // message.
    insert.Bind(1, QVariant());
    try {
        insert.Step();
        ADD_FAILURE() << "a NULL went into a NOT NULL column";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("NOT NULL")) << e.text().toStdString();
    }
    try {
        // Preparation happens in the constructor, so an unknown table throws there, before any
        // Step.
        SqliteStatement bad(m.db, QStringLiteral("SELECT * FROM missing_table"));
        ADD_FAILURE() << "a statement on a missing table was prepared";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("missing_table")) << e.text().toStdString();
    }
    // A text of only a comment prepares to nothing and runs as nothing.
    SqliteStatement nothing(m.db, QStringLiteral("-- nothing here"));
    // No row and no columns: Step returns false and ColumnCount is 0.
    EXPECT_FALSE(nothing.Step());
    EXPECT_EQ(nothing.ColumnCount(), 0);
}
