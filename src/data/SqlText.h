#pragma once
// Reading statement texts: where a batch splits into statements and where its named
// placeholders (":Name") stand. Quoted texts ('..', N'..', "..", [..]) and comments
// (-- and /* */) are skipped, so neither a ';' nor a ':' inside them counts.
#include <QString>
#include <QStringList>

// The statements of a batch, split on ';' outside quotes and comments, each trimmed;
// empty statements are dropped.
QStringList SplitSqlStatements(const QString& batch);

// A statement with every ":Name" placeholder replaced by '?', and the names in the order
// of the markers (a name used twice appears twice).
struct PositionalSql {
    QString sql;
    QStringList names;
};
PositionalSql ToPositionalPlaceholders(const QString& sql);
