// Every T-SQL text of the statement table must parse with a real T-SQL parser
// (tools/sqlcheck, node-sql-parser; install it with `npm ci --prefix tools/sqlcheck`).
#include "data/SqlText.h"
#include "data/StatementTable.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TsqlTexts, ParseWithATsqlParser)
{
    const QString tool = QStringLiteral(TESSALY_SOURCE_DIR "/tools/sqlcheck");
    const QString node = QStandardPaths::findExecutable("node");
    ASSERT_FALSE(node.isEmpty()) << "node is not installed";
    ASSERT_TRUE(QDir(tool + "/node_modules/node-sql-parser").exists())
        << "the T-SQL parser is not installed: run npm ci --prefix tools/sqlcheck";

    QJsonArray entries;
    for (const StatementDef& d : StatementTable())
        entries.append(QJsonObject {{"name", QString::fromLatin1(d.name)}, {"sql", QString::fromUtf8(d.tsql)}});
    QTemporaryDir dir;
    QFile f(dir.path() + "/statements.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(entries).toJson());
    f.close();

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(node, {tool + "/check.js", f.fileName()});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the parser did not finish";
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("%1 passed, 0 failed").arg(entries.size()))) << out.toStdString();
}

// A batch of several statements reports no row counts (a client that reads only the first result
// would cancel the rest), and a procedure's output parameter is passed as OUTPUT, or the server
// never writes it back.
TEST(TsqlTexts, BatchesSetNocountAndOutputsAreMarked)
{
    for (const StatementDef& d : StatementTable()) {
        SCOPED_TRACE(d.name);
        const QString sql = QString::fromUtf8(d.tsql);
        if (SplitSqlStatements(sql).size() > 1)
            EXPECT_TRUE(sql.startsWith(QStringLiteral("SET NOCOUNT ON;"))) << sql.toStdString();
        for (const TParameter& p : ParseParamDeclarations(QString::fromLatin1(d.params))) {
            if (!p.Output)
                continue;
            const QString name = p.Name.startsWith(QLatin1Char('@')) ? p.Name.mid(1) : p.Name;
            EXPECT_TRUE(sql.contains(QStringLiteral(":%1 OUTPUT").arg(name))) << name.toStdString();
        }
    }
}

// SQL Server takes at most 2,100 parameters in one request: every statement, the batch writes
// included, stays under it (a repeated name is sent once per place it stands).
TEST(TsqlTexts, EveryStatementStaysUnderSqlServersParameterLimit)
{
    for (const StatementDef& d : StatementTable()) {
        SCOPED_TRACE(d.name);
        EXPECT_LT(ToPositionalPlaceholders(QString::fromUtf8(d.tsql)).names.size(), 2100);
    }
}
