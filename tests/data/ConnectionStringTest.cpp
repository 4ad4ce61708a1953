// The ADO-style connection text and what the driver layer makes of it.
#include "data/ConnectDatabase.h"
#include "data/DriverConnection.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QMap>
#include <gtest/gtest.h>

namespace {
// Every SQL-login string ends with these fixed attributes, while the WIN strings in the cases
// below do not.
const QString kSqlTail =
    QStringLiteral(";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Workstation ID=."
                   ";Use Encryption for Data=False;Tag with column collation when possible=False");

// How a driver reads a braced value: ODBC's rule ("}}" for '}', Microsoft's drivers) or
// FreeTDS's (the value ends at the first "};", every brace before it kept).
enum class BraceRule { Odbc, FreeTds };

// Reads an ODBC connection text the way a driver does.
QMap<QString, QString> parseOdbc(const QString& s, int* attributes, BraceRule rule = BraceRule::Odbc)
{
    QMap<QString, QString> out;
    *attributes = 0;
    // Each pass takes the text up to the next '=' as a lower-cased key, reads a value in one of
    // three forms, then skips one ';'. The count in *attributes exposes extra or repeated
    // attributes that the map alone would hide, because insert overwrites a repeated key.
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf('=', i);
        // Trailing text with no '=' is dropped and not counted.
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).toLower();
        QString value;
        i = eq + 1;
        // Under the FreeTDS rule, a braced value ends at the first "};" after the brace, or at the
        // end of the text. i is left on the ';' for the shared step below. Example:
        // "{p}}w{};uid=sa" finds "};" six characters after the brace and yields "p}}w{".
        if (i < s.size() && s[i] == '{' && rule == BraceRule::FreeTds) {
            const qsizetype end = s.indexOf(QStringLiteral("};"), i + 1);
            value = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end + 1;
        } else if (i < s.size() && s[i] == '{') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '}') {
                    if (i + 1 < s.size() && s[i + 1] == '}') {
                        value += '}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
        } else {
            // An unbraced value runs to the next ';' or to the end of the text.
            const qsizetype semi = s.indexOf(';', i);
            value = s.mid(i, (semi < 0 ? s.size() : semi) - i);
            i = semi < 0 ? s.size() : semi;
        }
        if (i < s.size() && s[i] == ';')
            ++i;
        out.insert(key, value);
        ++*attributes;
    }
    return out;
}
}

// Type is matched in any letter case but not trimmed, so " SQL", an empty type and ORACLE all give
// an empty string. WIN ignores user and password, a password of only spaces is left out, and one
// with a trailing space is wrapped in double quotes.
TEST(ConnectionString, BuiltFromTheFiveSettings)
{
    struct Case {
        const char* server;
        const char* type;
        const char* user;
        const char* password;
        const char* database;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"SRV\\SQL2008", "WIN", "sa", "", "School",
            "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=School;Data Source=SRV\\SQL2008"},
        {".", "win", "sa", "x", "School",
            "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=School;Data Source=."},
        {"10.0.0.5,1433", "SQL", "sa", "pw", "School",
            "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=School;Data Source=10.0.0.5,1433" +
                kSqlTail},
        {"srv", "sql", "admin", "pw", "Db",
            "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=admin;Initial Catalog=Db;Data Source=srv" +
                kSqlTail},
        {"srv", "SQL", "sa", "   ", "Db",
            "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Initial Catalog=Db;Data Source=srv" + kSqlTail},
        {"srv", "SQL", "sa", "pw ", "Db",
            "Provider=SQLOLEDB.1;Password=\"pw \";Persist Security Info=True;User ID=sa;Initial Catalog=Db;Data Source=srv" +
                kSqlTail},
        {"srv", "SQLITE", "sa", "", "db/school.sqlite", "Provider=SQLITE;Data Source=db/school.sqlite"},
        {"srv", "sqlite", "sa", "", "/var/lib/school.sqlite", "Provider=SQLITE;Data Source=/var/lib/school.sqlite"},
        {"srv", "ORACLE", "sa", "pw", "Db", ""},
        {"srv", " SQL", "sa", "pw", "Db", ""},
        {"srv", "", "sa", "pw", "Db", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildConnectionString(c.server, c.type, c.user, c.password, c.database), c.expected)
            << c.type << " / " << c.password;
}

TEST(ConnectionString, AdoTextReadByOleDbRules)
{
    // The text mixes OLE DB quoting: doubled quotes inside double quotes, and doubled apostrophes
    // inside single quotes. It also has spaces around keys and values, plus a part without '='
    // that is dropped. Keys come back lower-cased.
    const QMap<QString, QString> a =
        ParseAdoConnectionString("Provider=SQLOLEDB.1; Password=\"a;b\"\"c\" ;User ID='o''k';Data Source = srv ;junk;");
    EXPECT_EQ(a.value("provider"), "SQLOLEDB.1");
    EXPECT_EQ(a.value("password"), "a;b\"c");
    EXPECT_EQ(a.value("user id"), "o'k");
    EXPECT_EQ(a.value("data source"), "srv");
    EXPECT_FALSE(a.contains("junk"));
}

// Each built ADO string becomes a FreeTDS ODBC string, which is then read back by FreeTDS's brace
// rule. Comparing whole maps and the attribute count catches both changed values and attributes
// injected through a value. "." becomes localhost, "host,port" is split into server and port, and
// WIN gives trusted_connection with no uid.
TEST(ConnectionString, SqlServerBecomesOdbcAttributesAsTheDriverReadsThem)
{
    struct Case {
        const char* tag;
        QString server, type, user, password, database;
        QMap<QString, QString> expected;  // every attribute of the ODBC text, as FreeTDS reads it
        // (the encryption level the default "request": TLS whenever the server offers it)
    };
    const std::vector<Case> cases = {
        {"host and port", "127.0.0.1,1533", "SQL", "sa", "pw", "School",
            {{"driver", "FreeTDS"}, {"server", "127.0.0.1"}, {"port", "1533"}, {"database", "School"}, {"uid", "sa"},
                {"pwd", "pw"}, {"encryption", "request"}, {"tds_version", "7.4"}, {"clientcharset", "UTF-8"}}},
        {"named instance, Windows login", "SRV\\SQLEXPRESS", "WIN", "sa", "", "School",
            {{"driver", "FreeTDS"}, {"server", "SRV\\SQLEXPRESS"}, {"database", "School"},
                {"trusted_connection", "Yes"}, {"encryption", "request"}, {"tds_version", "7.4"}, {"clientcharset", "UTF-8"}}},
        {"local default instance", ".", "SQL", "sa", "", "School",
            {{"driver", "FreeTDS"}, {"server", "localhost"}, {"database", "School"}, {"uid", "sa"},
                {"encryption", "request"}, {"tds_version", "7.4"}, {"clientcharset", "UTF-8"}}},
        {"braces and injected attributes stay inside values", "srv", "SQL", "u}x", "p}}w{", "Db;Driver={evil}",
            {{"driver", "FreeTDS"}, {"server", "srv"}, {"database", "Db;Driver={evil}"}, {"uid", "u}x"},
                {"pwd", "p}}w{"},
                {"encryption", "request"}, {"tds_version", "7.4"}, {"clientcharset", "UTF-8"}}},
        {"a semicolon and a brace in one value", "srv", "SQL", "sa", "p;w'd\"x}{y=z", "{Db}",
            {{"driver", "FreeTDS"}, {"server", "srv"}, {"database", "{Db}"}, {"uid", "sa"},
                {"pwd", "p;w'd\"x}{y=z"}, {"encryption", "request"}, {"tds_version", "7.4"}, {"clientcharset", "UTF-8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const DriverConnection d =
            ToDriverConnection(BuildConnectionString(c.server, c.type, c.user, c.password, c.database), "FreeTDS");
        EXPECT_EQ(d.backend, DatabaseBackend::SqlServer);
        int attributes = 0;
        EXPECT_EQ(parseOdbc(d.odbcConnectionString, &attributes, BraceRule::FreeTds), c.expected)
            << d.odbcConnectionString.toStdString();
        EXPECT_EQ(attributes, c.expected.size());
        // contains("") is true for any text, so for an empty password a one-character control text
        // is searched instead. Otherwise Describe must not reveal the password.
        EXPECT_FALSE(d.Describe().contains(c.password.isEmpty() ? "\x01" : c.password));
    }
}

TEST(ConnectionString, OtherDriversAndRefusedTexts)
{
    // For Microsoft's driver the server keeps its "host,port" form inside braces. No TDS_Version
    // or Encrypt attribute is added unless a level such as "require" is passed, which yields
    // Encrypt={yes}.
    const DriverConnection ms =
        ToDriverConnection(BuildConnectionString("srv,1500", "SQL", "sa", "pw", "Db"), "ODBC Driver 18 for SQL Server");
    EXPECT_TRUE(ms.odbcConnectionString.startsWith("Driver={ODBC Driver 18 for SQL Server};Server={srv,1500};"))
        << ms.odbcConnectionString.toStdString();
    EXPECT_FALSE(ms.odbcConnectionString.contains("TDS_Version"));
    EXPECT_FALSE(ms.odbcConnectionString.contains("Encrypt")) << "the driver's own default at request";
    EXPECT_TRUE(ToDriverConnection(BuildConnectionString("srv", "SQL", "sa", "pw", "Db"), "ODBC Driver 18 for SQL Server",
        "require")
                    .odbcConnectionString.contains("Encrypt={yes};"));
    // Microsoft's drivers read braces by ODBC's rule: a '}' is doubled, a "};" is no trouble.
    int attributes = 0;
    // This uses the default ODBC brace rule, because this driver reads a doubled '}' as one.
    const QMap<QString, QString> braces = parseOdbc(
        ToDriverConnection(BuildConnectionString("srv", "SQL", "sa", "x};y}", "Db"), "ODBC Driver 18 for SQL Server")
            .odbcConnectionString,
        &attributes);
    EXPECT_EQ(braces.value("pwd"), "x};y}");
    EXPECT_EQ(braces.value("database"), "Db");

    // An empty text, an MSDASQL provider, a SQL text whose database is school.dsn, and SQLITE with
    // an empty Data Source must each throw DatabaseError.
    for (const QString& text : {QString(), QStringLiteral("Provider=MSDASQL;Data Source=x"),
             BuildConnectionString("srv", "SQL", "sa", "pw", "school.dsn"),
             QStringLiteral("Provider=SQLITE;Data Source=")})
        EXPECT_THROW(ToDriverConnection(text, "FreeTDS"), DatabaseError) << text.toStdString();
}

// A relative SQLITE Data Source is joined to the program folder, an absolute one is kept as it is,
// and the provider name matches in any letter case.
TEST(ConnectionString, EmbeddedFileRelativeToProgramFolder)
{
    SetProgramFolder("/opt/tessaly/");
    EXPECT_EQ(ToDriverConnection("Provider=SQLITE;Data Source=db/school.sqlite", "").embeddedFile,
        "/opt/tessaly/db/school.sqlite");
    EXPECT_EQ(
        ToDriverConnection("Provider=sqlite;Data Source=/srv/school.sqlite", "").embeddedFile, "/srv/school.sqlite");
    SetProgramFolder(QString());
}

// Any value of the five settings reaches the driver whole: the ADO text quotes what would
// otherwise end or change the value.
TEST(ConnectionString, EveryValueSurvivesTheAdoText)
{
    // The values cover ';', '=', both quote kinds, braces, surrounding blanks and the empty
    // string. The password gets an "x" appended so it differs from the other four fields.
    const QStringList values = {"plain", "pa;ss", "School}", "x};Driver={evil", "\"quoted\"", "'single'",
        " blank around ", "a\"b;c'd", "key=value", ";", ""};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const QMap<QString, QString> sql = ParseAdoConnectionString(BuildConnectionString(v, "SQL", v, v + "x", v));
        EXPECT_EQ(sql.value("data source"), v);
        EXPECT_EQ(sql.value("user id"), v);
        EXPECT_EQ(sql.value("password"), v + "x");
        EXPECT_EQ(sql.value("initial catalog"), v);
        // Packet Size comes after all the values, so reading it back shows that no value ran past
        // its end.
        EXPECT_EQ(sql.value("packet size"), "4096") << "the attributes after the values are still there";
        const QMap<QString, QString> win = ParseAdoConnectionString(BuildConnectionString(v, "WIN", "", "", v));
        EXPECT_EQ(win.value("initial catalog"), v);
        EXPECT_EQ(win.value("data source"), v);
        // The driver step runs only for non-empty values. It checks that database and secret carry
        // the value through unchanged.
        if (!v.isEmpty()) {
            const DriverConnection d =
                ToDriverConnection(BuildConnectionString("srv", "SQL", "sa", v, v), "ODBC Driver 18 for SQL Server");
            EXPECT_EQ(d.database, v);
            EXPECT_EQ(d.secret, v);
        }
    }
    // A value that needs no quoting is written bare, with no quotes or braces added.
    EXPECT_EQ(BuildConnectionString("srv", "SQLITE", "", "", "data/school.db"),
        "Provider=SQLITE;Data Source=data/school.db")
        << "plain values are written as they are";
}
