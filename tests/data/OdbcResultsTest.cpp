// Statements through a real ODBC driver whose server answers one execution with several results
// (PostgreSQL through psqlODBC, on a private server): each execution is read to its end, an
// error of any of its statements is reported, and texts and NULLs arrive as bound.
#include "common/PgServer.h"
#include "data/StatementConnection.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Gives TStatement a QODBC connection named "pg-statements". It answers Backend with SqlServer
// although the server behind it is PostgreSQL.
class PgConnection : public StatementConnection {
public:
    explicit PgConnection(const QString& odbcText)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pg-statements"));
        m_db.setDatabaseName(odbcText);
        // The result of open is not checked here; SetUp asserts that the connection is open and
        // shows the driver's error.
        m_db.open();
    }
    ~PgConnection() override
    {
        // The handle is closed and dropped before removeDatabase, because Qt expects no
        // QSqlDatabase copy of a connection to be alive when the connection is removed.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pg-statements"));
    }
    QSqlDatabase OpenedDatabase() override { return m_db; }
    DatabaseBackend Backend() const override { return DatabaseBackend::SqlServer; }
    QSqlDatabase& db() { return m_db; }

private:
    QSqlDatabase m_db;
};

class OdbcResults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a usable server, every test of this fixture fails with the server's own
        // explanation.
        if (!server.Problem().isEmpty())
            GTEST_FAIL() << server.Problem().toStdString();
        connection = std::make_unique<PgConnection>(server.OdbcText());
        ASSERT_TRUE(connection->db().isOpen()) << connection->db().lastError().text().toStdString();
        // The tables are dropped and recreated so each test starts with them empty, whatever an
        // earlier run left.
        exec("DROP TABLE IF EXISTS marks");
        exec("DROP TABLE IF EXISTS texts");
        exec("CREATE TABLE marks (step int)");
        exec("CREATE TABLE texts (id int, t varchar(50))");
    }
    void exec(const char* sql)
    {
        QSqlQuery q(connection->db());
        ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
    }
    // Gives the first column of the first row. On failure it gives the error text in angle
    // brackets, so a comparison shows why instead of an empty value.
    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(connection->db());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<%1>").arg(q.lastError().text());
        return q.value(0);
    }

    // One server is shared by every test of the fixture for the whole run.
    static PgServer server;
    std::unique_ptr<PgConnection> connection;
};
PgServer OdbcResults::server;
}

// Each divisor reaches zero only after the earlier statements ran: two inserts make count(*) - 2
// zero, and one insert makes count(*) - 1 zero. The error must therefore come from a later
// statement.
TEST_F(OdbcResults, ALaterStatementsErrorIsReported)
{
    struct Case {
        StatementDef def;
        bool query;
    };
    const std::vector<Case> cases = {
        {{"third fails", TStatement::Command, "", "",
             "INSERT INTO marks VALUES (1); INSERT INTO marks VALUES (2); SELECT 1 / (SELECT count(*) - 2 FROM marks); "
             "INSERT INTO marks VALUES (4)",
             SameText},
            false},
        {{"third fails, with parameters", TStatement::Command, "A int, B int", "",
             "INSERT INTO marks VALUES (:A); INSERT INTO marks VALUES (:B); SELECT 1 / (SELECT count(*) - 2 FROM marks); "
             "INSERT INTO marks VALUES (4)",
             SameText},
            false},
        {{"fails after the rows", TStatement::Query, "", "step int",
             "SELECT 7 AS step; INSERT INTO marks VALUES (1); SELECT 1 / (SELECT count(*) - 1 FROM marks)", SameText},
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def.name);
        exec("DELETE FROM marks");
        TStatement s(connection.get(), c.def);
        // Only a definition whose parameter list is not empty has A and B to bind.
        if (c.def.params[0]) {
            s.ParamByName(QStringLiteral("A")).setValue(1);
            s.ParamByName(QStringLiteral("B")).setValue(2);
        }
        try {
            if (c.query)
                s.Open();
            else
                s.ExecSQL();
            ADD_FAILURE() << "the execution was reported as done";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("division by zero"))) << e.text().toStdString();
        }
    }
}

// Forty select-and-insert pairs give eighty results. A count of 40 and a maximum step of 40 show
// that the execution was read through to its last statement.
TEST_F(OdbcResults, AnExecutionWithManyResultsRunsToItsEnd)
{
    QString sql;
    for (int i = 1; i <= 40; ++i)
        sql += QStringLiteral("SELECT %1 AS n; INSERT INTO marks VALUES (%1); ").arg(i);
    const QByteArray text = sql.toUtf8();
    const StatementDef def {"many results", TStatement::Command, "", "", text.constData(), SameText};
    TStatement s(connection.get(), def);
    s.ExecSQL();
    EXPECT_EQ(scalar("SELECT count(*) FROM marks").toInt(), 40);
    EXPECT_EQ(scalar("SELECT max(step) FROM marks").toInt(), 40) << "the last statement's effect is there";
}

TEST_F(OdbcResults, TextsAndNullsArriveAsBound)
{
    struct Case {
        const char* name;
        QVariant value;
        const char* stored;  // what the row holds: "NULL", or the text in quotes
    };
    // Empty and default-constructed QStrings must both be stored as empty text; only a null
    // QVariant is stored as NULL.
    const std::vector<Case> cases = {
        {"empty text", QString(QLatin1String("")), "''"},
        {"default-constructed text", QString(), "''"},
        {"text", QStringLiteral("سلام"), "'سلام'"},
        {"NULL", QVariant(), "NULL"},
    };
    const StatementDef def {"write text", TStatement::Command, "Id int, T text", "",
        "INSERT INTO texts (id, t) VALUES (:Id, :T)", SameText};
    TStatement s(connection.get(), def);
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.ParamByName(QStringLiteral("Id")).setValue(++id);
        s.ParamByName(QStringLiteral("T")).setValue(c.value);
        s.ExecSQL();
        // Quoting the stored text makes an empty text ('') distinguishable from NULL in the
        // comparison.
        EXPECT_EQ(scalar(QStringLiteral("SELECT CASE WHEN t IS NULL THEN 'NULL' ELSE '''' || t || '''' END FROM texts "
                                        "WHERE id = %1")
                             .arg(id))
                      .toString(),
            QString::fromUtf8(c.stored));
    }
}

// Rows read through a driver take the declared column types as the embedded database's do:
// integers of both widths, texts cut to their width, NULLs, date-times given as such or as
// text; and a date-time column holding text that is no date-time fails the opening.
TEST_F(OdbcResults, DriverRowsReadAsTheirDeclaredTypes)
{
    // D arrives as a real timestamp and DT as text, but both must read as date-times. T is cut to
    // three characters, and the second row is NULL in every column.
    const StatementDef def {"qrTyped", TStatement::Query, "",
        "N int, Big int, T text(3), D datetime, DT datetime, F float",
        "SELECT 7 AS N, CAST(1099511627776 AS bigint) AS Big, 'abcdef' AS T, "
        "CAST('2024-05-15 10:07:09' AS timestamp) AS D, '2024-05-15 10:07:09.5' AS DT, 2.5 AS F "
        "UNION ALL SELECT NULL, NULL, NULL, NULL, NULL, NULL",
        SameText};
    TStatement s(connection.get(), def);
    s.Open();
    ASSERT_EQ(s.RecordCount(), 2);
    const QDateTime may15(QDate(2024, 5, 15), QTime(10, 7, 9));
    EXPECT_EQ(s.FieldByName("N").value, QVariant(7));
    // 1 << 40 is 1099511627776, beyond 32 bits, so Big must be read at full width.
    EXPECT_EQ(s.FieldByName("Big").value, QVariant(qlonglong(1) << 40));
    EXPECT_EQ(s.FieldByName("T").value, QVariant(QStringLiteral("abc")));
    EXPECT_EQ(s.FieldByName("D").AsDateTime(), may15);
    EXPECT_EQ(s.FieldByName("DT").AsDateTime(), may15.addMSecs(500));
    EXPECT_EQ(s.FieldByName("F").AsFloat(), 2.5);
    s.Next();
    for (const char* f : {"N", "Big", "T", "D", "DT", "F"})
        EXPECT_TRUE(s.FieldByName(f).IsNull()) << f;

    // The first row's NULL date is accepted. The second row's 'yesterday' fails the whole opening,
    // which must name the statement and the column and leave it inactive.
    const StatementDef bad {"qrBadDate", TStatement::Query, "", "N int, DT datetime",
        "SELECT 1 AS N, NULL AS DT UNION ALL SELECT 2, 'yesterday'", SameText};
    TStatement b(connection.get(), bad);
    try {
        b.Open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("qrBadDate") && e.text().contains("column DT")) << e.text().toStdString();
    }
    EXPECT_FALSE(b.Active());
}
