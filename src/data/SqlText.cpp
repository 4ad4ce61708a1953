/*
 * Both public functions scan the text a character at a time and ask skipQuotedOrComment first.
 * Whatever it skips is passed over by the splitter and copied unchanged by the rewrite, so only
 * characters outside quotes and comments are tested for ';' or ':'.
 */
#include "data/SqlText.h"

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past the quoted text or comment that starts at i, or i when none starts there.
qsizetype skipQuotedOrComment(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    // Searches from `from` for the closing character; a doubled one, as in 'it''s', belongs to the
    // text. With no closing character the rest of the string counts as quoted and n is returned.
    auto closeAt = [&](QChar close, qsizetype from) {
        qsizetype j = from;
        while (j < n) {
            if (s[j] == close) {
                if (j + 1 < n && s[j + 1] == close) {
                    j += 2;  // doubled closing character inside the text
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return closeAt(c, i + 1);
    if (c == QLatin1Char('['))
        return closeAt(QLatin1Char(']'), i + 1);
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        qsizetype j = s.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    return i;
}
}

QStringList SplitSqlStatements(const QString& batch)
{
    QStringList out;
    qsizetype start = 0, i = 0;
    const qsizetype n = batch.size();
    while (i < n) {
        const qsizetype skipped = skipQuotedOrComment(batch, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        // For "a; ;b" this yields "a" and "b": the blank piece between the two semicolons is
        // dropped.
        if (batch[i] == QLatin1Char(';')) {
            const QString part = batch.mid(start, i - start).trimmed();
            if (!part.isEmpty())
                out << part;
            start = i + 1;
        }
        ++i;
    }
    const QString last = batch.mid(start).trimmed();
    if (!last.isEmpty())
        out << last;
    return out;
}

PositionalSql ToPositionalPlaceholders(const QString& sql)
{
    PositionalSql r;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuotedOrComment(sql, i);
        if (skipped != i) {
            r.sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // The preceding-colon check keeps a cast such as "x::int" as it stands, and a name must
        // start with a letter or '_', so ":1" is no placeholder. "Id = :Id OR P = :Id" becomes "Id
        // = ? OR P = ?" with names ["Id", "Id"].
        const bool prevIsColon = i > 0 && sql[i - 1] == QLatin1Char(':');
        if (c == QLatin1Char(':') && !prevIsColon && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNamePart(sql[j]))
                ++j;
            r.names << sql.mid(i + 1, j - i - 1);
            r.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        r.sql += c;
        ++i;
    }
    return r;
}
