#include "data/DriverConnection.h"
#include "data/EmbeddedFunctions.h"
#include "data/EmbeddedIndexes.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/Paths.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>

namespace {
// A locked embedded database is retried for up to 10000 ms before a statement fails with a busy
// error.
const int kEmbeddedBusyTimeoutMs = 10000;

// Joins the two error texts without repeating one: database "Login failed" with driver
// "[unixODBC]" gives "[unixODBC]: Login failed"; an empty database text gives the driver text
// alone; a database text that already contains the driver text is returned unchanged.
QString sqlErrorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (t.isEmpty())
        return d;
    if (!d.isEmpty() && !t.contains(d))
        t = d + QStringLiteral(": ") + t;
    return t;
}

// FreeTDS wants host and port apart; "host\instance" stays whole. "." and "(local)" are the
// local machine.
void splitServer(QString server, QString* host, QString* port)
{
    // "tcp:db1,1433" gives host "db1" and port "1433"; ".\SQLEXPRESS" gives
    // "localhost\SQLEXPRESS"; the instance is cut off before the comma is looked for, so a port is
    // read only from the part before a backslash, and port is left untouched when there is no
    // comma.
    server = server.trimmed();
    if (server.startsWith(QStringLiteral("tcp:"), Qt::CaseInsensitive))
        server = server.mid(4);
    QString instance;
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        instance = server.mid(slash);
        server = server.left(slash);
    }
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        *port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    if (server.isEmpty() || server == QLatin1String(".") ||
        server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost");
    *host = server + instance;
}

// The keys on which unixODBC's driver manager acts itself (which driver it loads, what it
// reads or writes besides); every other attribute is the driver's.
const char* const kDriverManagerKeys[] = {"dsn", "filedsn", "savefile", "dmenvattr", "dmconnattr", "dmstmtattr"};

// The attributes as unixODBC's driver manager reads the text before it hands it on unchanged:
// ODBC's rule for braces ("}}" for '}'), keys without regard to case, the last of a key wins.
QMap<QString, QString> readAsDriverManager(const QString& s)
{
    // "Driver={Free}}TDS};Server=db1" gives driver "Free}TDS" and server "db1"; keys are
    // lowercased but not trimmed, reading stops at a part without '=', and an unclosed brace takes
    // the rest of the text.
    QMap<QString, QString> out;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == QLatin1Char(';') || s[i].isSpace()))
            ++i;
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).toLower();
        QString value;
        i = eq + 1;
        if (i < s.size() && s[i] == QLatin1Char('{')) {
            // The loop stops at a lone '}'; at "}}" the index steps over the first brace and the
            // second is added to the value.
            for (++i; i < s.size() && (s[i] != QLatin1Char('}') || (i + 1 < s.size() && s[i + 1] == QLatin1Char('}')));
                 ++i) {
                if (s[i] == QLatin1Char('}'))
                    ++i;
                value += s[i];
            }
            if (i < s.size())
                ++i;
        } else {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
            value = s.mid(i, (semi < 0 ? s.size() : semi) - i);
            i = semi < 0 ? s.size() : semi;
        }
        // QMap::insert replaces an earlier value, so a repeated key keeps its last value.
        out.insert(key, value);
    }
    return out;
}
}

// Used in error messages; it names only the server and database or the file, never the
// credentials.
QString DriverConnection::Describe() const
{
    if (backend == DatabaseBackend::Embedded)
        return QStringLiteral("embedded database '%1'").arg(embeddedFile);
    return QStringLiteral("SQL Server '%1', database '%2'").arg(server, database);
}

// Keys are trimmed and lowercased, a value may be wrapped in double or single quotes with the
// quote doubled inside, an unquoted value is trimmed, and a repeated key keeps its last value.
// Password="a;""b";User ID=sa gives password a;"b and user id sa; text after a closing quote up to
// the next ';' is dropped, so a value written by AdoQuote reads back unchanged.
QMap<QString, QString> ParseAdoConnectionString(const QString& text)
{
    QMap<QString, QString> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype eq = text.indexOf(QLatin1Char('='), i);
        qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        // A semicolon before the next '=' means the part has no '=' and is skipped whole.
        if (eq < 0 || (semi >= 0 && semi < eq)) {  // a part without '=': skip it
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar q = text[i++];
            while (i < n) {
                if (text[i] == q) {
                    if (i + 1 < n && text[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (next < 0 ? n : next) - i).trimmed();
            i = next < 0 ? n : next + 1;
        }
        // A part such as "=x" has an empty key and is dropped.
        if (!key.isEmpty())
            out.insert(key, value);
    }
    return out;
}

// "db1" stays as it is; "a;b" becomes "\"a;b\"", and x"y; becomes "x""y;", which
// ParseAdoConnectionString reads back as the original.
QString AdoQuote(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && value.trimmed() == value &&
        !value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\''));
    if (plain)
        return value;
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Always braces, with each '}' doubled: "a}b" becomes "{a}}b}".
QString OdbcQuote(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// Braces only for a value holding ';' or starting with '{', and nothing is doubled: "a;b" becomes
// "{a;b}".
QString FreeTdsQuote(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{')))
        return value;
    return QLatin1Char('{') + value + QLatin1Char('}');
}

bool FreeTdsCanRead(const QString& value)
{
    return !value.contains(QLatin1String("};"));
}

DriverConnection ToDriverConnection(const QString& adoText, const QString& odbcDriver, const QString& encryption)
{
    // This is the empty text BuildConnectionString gives for an unknown type.
    if (adoText.trimmed().isEmpty())
        throw DatabaseError(
            QStringLiteral("no database connection string is configured (the settings name an unknown Type)"));
    const QMap<QString, QString> a = ParseAdoConnectionString(adoText);
    const QString provider = a.value(QStringLiteral("provider")).trimmed();
    DriverConnection c;
    c.server = a.value(QStringLiteral("data source"));
    c.database = a.value(QStringLiteral("initial catalog"));

    if (provider.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0) {
        c.backend = DatabaseBackend::Embedded;
        // For SQLITE the file name is in Data Source, where BuildConnectionString put the database
        // setting; a relative name is placed in the state folder and the cleaned path also serves
        // as the database name.
        QString file = c.server;
        if (file.trimmed().isEmpty())
            throw DatabaseError(QStringLiteral("the embedded database needs a file name (DataBaseName)"));
        if (QDir::isRelativePath(file))
            file = Paths::StateFolder() + file;
        c.embeddedFile = QDir::cleanPath(file);
        c.database = c.embeddedFile;
        return c;
    }
    // "SQLOLEDB.1" passes because only the start of the provider is compared, without regard to
    // case.
    if (!provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("unsupported database provider '%1'").arg(provider));

    c.backend = DatabaseBackend::SqlServer;
    // An empty driver setting means FreeTDS; any driver name containing FreeTDS, in any case, gets
    // FreeTDS quoting and the host and port split.
    const QString driver = odbcDriver.trimmed().isEmpty() ? QStringLiteral("FreeTDS") : odbcDriver.trimmed();
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
    const QString user = a.value(QStringLiteral("user id"));
    // The secret is set only when the text has a password attribute, so a login without one sends
    // no PWD.
    if (a.contains(QStringLiteral("password")))
        c.secret = a.value(QStringLiteral("password"));
    if (freeTds) {
        const std::pair<const char*, QString> values[] = {
            {"server", c.server}, {"database", c.database}, {"user", user}, {"password", c.secret}};
        // Every value is checked before any text is built, so a refused value stops the connection
        // before the driver sees it.
        for (const auto& [what, value] : values)
            if (!FreeTdsCanRead(value))
                throw DatabaseError(QStringLiteral("cannot connect to %1: the %2 holds \"};\", which the FreeTDS "
                                                   "driver cannot read in a connection string")
                                        .arg(c.Describe(), QLatin1String(what)));
    }
    // For server "a;b" FreeTDS gets "Server={a;b};" and any other driver also "Server={a;b};", but
    // for "a}b" only the other driver doubles the brace: "Server={a}}b};" against FreeTDS's plain
    // "Server=a}b;".
    const auto attr = [freeTds](const QString& key, const QString& value) {
        return key + QLatin1Char('=') + (freeTds ? FreeTdsQuote(value) : OdbcQuote(value)) + QLatin1Char(';');
    };
    QString s = attr(QStringLiteral("Driver"), driver);
    if (freeTds) {
        QString host, port;
        splitServer(c.server, &host, &port);
        s += attr(QStringLiteral("Server"), host);
        if (!port.isEmpty())
            s += attr(QStringLiteral("Port"), port);
    } else {
        // An empty server is written as "." for drivers other than FreeTDS.
        s += attr(QStringLiteral("Server"), c.server.trimmed().isEmpty() ? QStringLiteral(".") : c.server);
    }
    s += attr(QStringLiteral("Database"), c.database);
    // SSPI login uses Trusted_Connection and sends neither UID nor PWD, even when a password is in
    // the text.
    if (a.value(QStringLiteral("integrated security")).compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0) {
        s += attr(QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
    } else {
        s += attr(QStringLiteral("UID"), user);
        if (a.contains(QStringLiteral("password")))
            s += attr(QStringLiteral("PWD"), c.secret);
    }
    // The setting is trimmed and compared in lowercase; an empty value is refused like any other
    // outside the three.
    const QString level = encryption.trimmed().toLower();
    if (level != QLatin1String("request") && level != QLatin1String("require") && level != QLatin1String("off"))
        throw DatabaseError(QStringLiteral("cannot connect to %1: Encryption in [DataBase] is '%2'; it takes request, "
                                           "require or off")
                                .arg(c.Describe(), encryption.left(40)));
    // FreeTDS receives the level itself; other drivers receive Encrypt=yes only for require, and
    // nothing for request or off.
    if (freeTds)
        s += attr(QStringLiteral("Encryption"), level);
    else if (level == QLatin1String("require"))
        s += attr(QStringLiteral("Encrypt"), QStringLiteral("yes"));
    if (freeTds) {
        s += attr(QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
        s += attr(QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
        // The driver manager reads the text first, by ODBC's rule: where a value in braces holds
        // a '}' the two read it apart, and the manager must not find a driver or data source of
        // its own in what it reads.
        const QMap<QString, QString> manager = readAsDriverManager(s);
        // A driver read differently from the one written, or any key the driver manager acts on,
        // means quoted values broke out of their braces.
        bool foreign = manager.value(QStringLiteral("driver")) != driver;
        for (const char* key : kDriverManagerKeys)
            foreign = foreign || manager.contains(QLatin1String(key));
        if (foreign)
            throw DatabaseError(QStringLiteral("cannot connect to %1: the server, database, user or password "
                                               "holds braces and semicolons that the ODBC driver manager would "
                                               "read as another driver or data source")
                                    .arg(c.Describe()));
    }
    // Qt's ODBC driver reads any text containing ".dsn" as a file DSN and would rewrite it.
    if (s.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("cannot connect to %1: a setting contains \".dsn\", which the ODBC layer "
                                           "would take for a file DSN")
                                .arg(c.Describe()));
    c.odbcConnectionString = s;
    return c;
}

namespace {
void useDriver(QSqlDatabase& db, const QString& connectionName, const QString& type)
{
    // The handle is kept only when it is valid and uses the same driver; a different driver needs
    // a new named connection.
    if (db.isValid() && db.driverName() == type)
        return;
    db.close();
    // The handle is emptied before the connection name is removed, so this copy no longer holds
    // the connection Qt removes.
    db = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    db = QSqlDatabase::addDatabase(type, connectionName);
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("the Qt SQL driver %1 is not available").arg(type));
}

void openEmbedded(QSqlDatabase& db, const QString& connectionName, const DriverConnection& target)
{
    OpenEmbeddedFile(db, connectionName, target.embeddedFile, false, target.readOnly);
}

void openSqlServer(QSqlDatabase& db, const QString& connectionName, const DriverConnection& target, int loginTimeout)
{
    useDriver(db, connectionName, QStringLiteral("QODBC"));
    db.setDatabaseName(target.odbcConnectionString);
    // User and password stay empty because the credentials are already in the connection string.
    db.setUserName(QString());
    db.setPassword(QString());
    // A login timeout of zero or below becomes 1 second; a read-only target also asks the driver
    // for read-only access.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(qMax(1, loginTimeout)) +
        (target.readOnly ? QStringLiteral(";SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY") : QString()));
    if (!db.open()) {
        QString why = sqlErrorText(db.lastError());
        // The secret is masked in the error text only when it has at least three characters after
        // trimming; the untrimmed secret is what gets replaced.
        if (target.secret.trimmed().size() >= 3)
            why.replace(target.secret, QStringLiteral("***"));
        throw DatabaseError(QStringLiteral("cannot connect to %1: %2").arg(target.Describe(), why));
    }
}
}

void OpenDriverConnection(
    QSqlDatabase& db, const QString& connectionName, const DriverConnection& target, int loginTimeoutSeconds)
{
    switch (target.backend) {
    case DatabaseBackend::Embedded: openEmbedded(db, connectionName, target); break;
    case DatabaseBackend::SqlServer: openSqlServer(db, connectionName, target, loginTimeoutSeconds); break;
    // A target whose backend was never set fails here rather than opening anything.
    case DatabaseBackend::None: throw DatabaseError(QStringLiteral("no database connection is configured"));
    }
}

// Only the SQLite driver's handle has the type name "sqlite3*"; any other driver, or a database
// without a driver, gives nullptr.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.constData());
    return nullptr;
}

// create takes precedence over readOnly: create opens with mode=rwc, readOnly with mode=ro,
// otherwise mode=rw; without create a missing file is refused, and an existing path that is not a
// file is refused in every case.
void OpenEmbeddedFile(QSqlDatabase& db, const QString& connectionName, const QString& file, bool create, bool readOnly)
{
    DriverConnection target;
    target.backend = DatabaseBackend::Embedded;
    target.embeddedFile = file;
    const QFileInfo fi(file);
    if (!create && !fi.exists())
        throw DatabaseError(QStringLiteral("cannot open %1: the file does not exist").arg(target.Describe()));
    if (fi.exists() && !fi.isFile())
        throw DatabaseError(QStringLiteral("cannot open %1: it is not a file").arg(target.Describe()));
    useDriver(db, connectionName, QStringLiteral("QSQLITE"));
    // mode=rw: SQLite never creates a missing file behind our back.
    db.setDatabaseName(QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded) +
        (create ? QStringLiteral("?mode=rwc") : readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    // QSQLITE_OPEN_URI makes the driver honour the mode given in the URL.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        throw DatabaseError(QStringLiteral("cannot open %1: %2").arg(target.Describe(), sqlErrorText(db.lastError())));
    // A failure after the open closes the connection and rethrows, so a caller never keeps an open
    // database without its functions and settings.
    try {
        sqlite3* handle = SqliteHandle(db);
        if (!handle)
            throw DatabaseError(QStringLiteral("cannot open %1: no SQLite handle").arg(target.Describe()));
        QString error;
        if (!RegisterEmbeddedFunctions(handle, &error))
            throw DatabaseError(QStringLiteral("cannot open %1: %2").arg(target.Describe(), error));
        sqlite3_busy_timeout(handle, kEmbeddedBusyTimeoutMs);
        QSqlQuery q(db);
        const QStringList pragmas = readOnly
            ? QStringList()
            : QStringList {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")};
        for (const QString& pragma : pragmas) {
            if (!q.exec(pragma))
                throw DatabaseError(
                    QStringLiteral("cannot open %1: %2").arg(target.Describe(), sqlErrorText(q.lastError())));
        }
        // Indexes are upgraded only in an existing file opened for writing; the log line is
        // written only when UpgradeEmbeddedIndexes returns true.
        if (!readOnly && !create && UpgradeEmbeddedIndexes(db))
            Log::Info(QStringLiteral("%1: the messages' indexes brought up to date (Sms_Sms_State)").arg(target.Describe()));
    } catch (...) {
        db.close();
        throw;
    }
}
