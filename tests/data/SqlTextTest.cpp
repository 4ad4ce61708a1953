/*
 * Tests the two text helpers of SqlText. SplitSqlStatements breaks a batch at semicolons that are
 * outside quotes, brackets and comments, trims each piece and drops empty ones.
 * ToPositionalPlaceholders turns each :Name into ? and lists the names in order, with repeats. It
 * leaves colons inside quotes and comments, in '::', and a colon standing alone untouched.
 */
#include "data/SqlText.h"
#include <gtest/gtest.h>

TEST(SqlText, SplitsOnSemicolonsOutsideQuotesAndComments)
{
    struct Case {
        QString batch;
        QStringList statements;
    };
    // The comment case shows a statement ending at a line comment keeps the comment and loses the
    // newline, since the pieces are trimmed.
    const std::vector<Case> cases = {
        {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"  ;; ", {}},
        {"INSERT INTO T VALUES ('a;b', 'it''s; x'); SELECT 2",
            {"INSERT INTO T VALUES ('a;b', 'it''s; x')", "SELECT 2"}},
        {"SELECT [a;b] FROM \"c;d\"; SELECT 3", {"SELECT [a;b] FROM \"c;d\"", "SELECT 3"}},
        {"SELECT 1 -- no; split\n; SELECT 2 /* not ; here */", {"SELECT 1 -- no; split", "SELECT 2 /* not ; here */"}},
        {"SELECT N'x;y'", {"SELECT N'x;y'"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitSqlStatements(c.batch), c.statements) << c.batch.toStdString();
}

TEST(SqlText, NamedPlaceholdersBecomePositional)
{
    struct Case {
        QString sql;
        QString positional;
        QStringList names;
    };
    // Each case checks the rewritten text and the name list; a repeated name appears once for each
    // of its places.
    const std::vector<Case> cases = {
        {"UPDATE T SET a = :A WHERE id = :Id AND b = :A", "UPDATE T SET a = ? WHERE id = ? AND b = ?",
            {"A", "Id", "A"}},
        {"SELECT '10:00:00', ':Quoted' FROM T WHERE x = :X_1", "SELECT '10:00:00', ':Quoted' FROM T WHERE x = ?",
            {"X_1"}},
        {"SELECT a::int, 1 : 2 -- :c\n", "SELECT a::int, 1 : 2 -- :c\n", {}},
        {"EXEC P @Msg = :Msg", "EXEC P @Msg = ?", {"Msg"}},
    };
    for (const Case& c : cases) {
        const PositionalSql p = ToPositionalPlaceholders(c.sql);
        EXPECT_EQ(p.sql, c.positional);
        EXPECT_EQ(p.names, c.names);
    }
}
