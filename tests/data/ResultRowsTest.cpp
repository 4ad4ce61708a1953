// The rows of a result kept in blocks: every cell reads back as SQLite gave it across block
// boundaries (rows, texts that do not fit the rest of a block, a text larger than a block, empty
// texts and blobs), and a result kept again after Clear, smaller or larger, reads its own cells.
#include "data/ResultRows.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
struct MemoryDb {
    sqlite3* db = nullptr;
    MemoryDb() { sqlite3_open(":memory:", &db); }
    ~MemoryDb() { sqlite3_close(db); }
};

// Row i of the result: its number, a text whose length goes up and down (now and then empty, or
// longer than a block), a blob, a real and a NULL.
QString textOf(int i, int salt)
{
    if (i % 97 == 13)
        return QString();
    if (i % 1000 == 500)
        return QString(70000 + i % 7, QChar(u'ج'));  // two bytes a character
    return QStringLiteral("%1-%2-").arg(salt).arg(i).repeated(1 + i % 23);
}

QByteArray blobOf(int i) { return i % 5 == 0 ? QByteArray() : QByteArray(i % 40, char(i)); }

void keep(sqlite3* db, ResultRows& rows, int count, int salt)
{
    SqliteStatement select(db, QStringLiteral("SELECT ?, ?, ?, ?, NULL"));
    rows.Clear(5);
    const std::vector<int> source = {0, 1, 2, 3, 4};
    for (int i = 0; i < count; ++i) {
        select.Bind(0, i);
        const QString text = textOf(i, salt);
        select.Bind(1, text.isNull() ? QVariant(QLatin1String("")) : QVariant(text));
        const QByteArray blob = blobOf(i);
        select.Bind(2, blob.isEmpty() ? QVariant(QByteArray("")) : QVariant(blob));
        select.Bind(3, i / 4.0);
        ASSERT_TRUE(select.Step());
        rows.AppendSqliteRow(select, source);
        select.Reset();
    }
}

void expectRows(const ResultRows& rows, int count, int salt)
{
    ASSERT_EQ(rows.Count(), size_t(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.Value(size_t(i), 0).toLongLong(), i);
        const QString text = textOf(i, salt);
        EXPECT_EQ(rows.Text(size_t(i), 1), text.isNull() ? QString() : text);
        EXPECT_FALSE(rows.Text(size_t(i), 1).isNull()) << "an empty text is not a null one";
        EXPECT_EQ(rows.Sqlite(size_t(i), 2).bytes.toByteArray(), blobOf(i));
        EXPECT_EQ(rows.Value(size_t(i), 3).toDouble(), i / 4.0);
        EXPECT_TRUE(rows.Value(size_t(i), 4).isNull());
        if (::testing::Test::HasFailure())
            return;
    }
}
}

TEST(ResultRows, EveryCellReadsBackAcrossBlocksAndAfterClear)
{
    MemoryDb m;
    ResultRows rows;
    for (const auto& [count, salt] : std::vector<std::pair<int, int>> {{3001, 1}, {40, 2}, {5003, 3}, {0, 4}, {2, 5}}) {
        SCOPED_TRACE(count);
        keep(m.db, rows, count, salt);
        expectRows(rows, count, salt);
    }
}
