// tessaly-service --check as a process: against the demo database and the simulator every step
// passes; a wrong database, a wrong provider host and a refused port each fail their step with
// the cause named and what to do; nothing is written anywhere.
#include "common/ProgramCopy.h"
#include "common/ProviderSim.h"
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {
// Lists every path under folder, including hidden entries and subfolders. Sorting makes two
// snapshots comparable whatever order the iterator yields.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

// Every row of every table, as text. Read on a connection that may write, so that closing it
// (the last one) removes the journal files again.
QStringList dump(const QString& dbFile)
{
    QStringList rows;
    // A named connection leaves the default connection alone. The inner scope destroys db before
    // removeDatabase, so no handle to the connection is still alive when it is removed.
    const QString name = QStringLiteral("check-dump");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        EXPECT_TRUE(db.open());
        for (const QString& table : db.tables()) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
            while (q.next()) {
                QStringList values;
                // Each row becomes "table:value|value|...", so the before and after lists compare
                // row by row.
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << table + QLatin1Char(':') + values.join('|');
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Listens on a free local port and closes it again, so a later connection to that port is refused,
// as long as nothing else takes it in between.
quint16 refusedPort()
{
    QTcpServer s;
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost));
    const quint16 port = s.serverPort();
    s.close();
    return port;
}
}

TEST(ServiceCheck, NamesTheCauseOfEachFailureAndWritesNothing)
{
    struct Case {
        const char* name;
        // An empty key leaves the ini exactly as PrepareRunnable wrote it, as in the demo case.
        QByteArray key;  // the line of the demo's InitPrg.ini that starts with it is replaced
        QByteArray line;
        int exitCode;
        QStringList lines;  // lines the output holds (parts of them)
    };
    ProviderSim sim;
    const QByteArray refused = "Host=http://127.0.0.1:" + QByteArray::number(refusedPort());
    // Another web server than the provider's: the service descriptions are not there.
    const QByteArray elsewhere = "Host=" + sim.Host().toUtf8() + "/not-the-provider";
    // Only the demo case expects exit code 0. Every broken setting expects 1, with its step named
    // as failed and a hint on what to change.
    const Case cases[] = {
        {"demo", "", "", 0,
            {QStringLiteral("ok      settings: "), QStringLiteral("ok      database: embedded database"),
                QStringLiteral("ok      table Sms_Sms (queue): 3 messages due"),
                QStringLiteral("ok      table Sms_SmsNumber: 1 dedicated line"),
                QStringLiteral("ok      table Str_Config"), QStringLiteral("ok      table Ans_BoofeFishes"),
                QStringLiteral("ok      provider %1 (line 30001234): credit ").arg(sim.Host()),
                QStringLiteral("all 10 steps passed")}},
        {"wrong database", "DataBaseName=", "DataBaseName=db/elsewhere.sqlite", 1,
            {QStringLiteral("FAILED  database: the database: cannot open embedded database"),
                QStringLiteral("elsewhere.sqlite': the file does not exist; what to do: check DataBaseName"),
                QStringLiteral("skipped tables: need the database")}},
        {"wrong host", "Host=", elsewhere, 1,
            {QStringLiteral("ok      table Sms_SmsNumber"),
                QStringLiteral("FAILED  provider %1/not-the-provider (line 30001234): the provider answered with an "
                               "HTTP error")
                    .arg(sim.Host()),
                QStringLiteral("what to do: check Host in [Provider]")}},
        {"refused port", "Host=", refused, 1,
            {QStringLiteral("FAILED  provider http://127.0.0.1:"),
                QStringLiteral("the provider's host refuses the connection"),
                QStringLiteral("what to do: check the port in Host of [Provider]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramCopy copy(QStringLiteral("tessaly-service"));
        copy.PrepareRunnable(sim);
        // Splitting on '\n' leaves the '\r' of each CRLF line in place. Appending '\r' to the new
        // line keeps the file's line endings uniform.
        if (!c.key.isEmpty()) {
            QFile ini(copy.folder() + QStringLiteral("InitPrg.ini"));
            ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = ini.readAll().split('\n');
            ini.close();
            for (QByteArray& l : lines)
                if (l.startsWith(c.key))
                    l = c.line + '\r';
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(lines.join('\n'));
        }
        // Files and rows are taken before the run, so anything the check creates, deletes or
        // changes shows up as a difference.
        const QStringList filesBefore = snapshot(copy.dir.path());
        const QStringList rowsBefore = dump(copy.dbFile());
        QProcess p;
        copy.start(p, {QStringLiteral("--check")});
        // Without a signal, the check is expected to end on its own within 60 s.
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), c.exitCode) << out.toStdString();
        for (const QString& line : c.lines)
            EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
        // The database password must not appear in the output, not even in the failure lines.
        EXPECT_FALSE(out.contains(QStringLiteral("do-not-print-me"))) << "the database password";
        // Joined into strings so that a failure prints both full listings side by side.
        EXPECT_EQ(snapshot(copy.dir.path()).join('\n').toStdString(), filesBefore.join('\n').toStdString())
            << "no log, no station address file, no database";
        // The database was not written: every table's rows match the ones read before the run.
        EXPECT_EQ(dump(copy.dbFile()), rowsBefore) << "no status, credit or table written";
    }
}
