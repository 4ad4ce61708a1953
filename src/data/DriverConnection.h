#pragma once
// Turns the ADO-style connection string of TDMMain into a driver connection:
// SQL Server through Qt's ODBC driver (FreeTDS by default), or the embedded SQLite file.
//
// The ADO text is read by OLE DB rules: "Key=Value" pairs split on ';', keys compared without
// regard to case, a value may be quoted with '"' or '\''. Only the attributes that mean
// something to the driver are carried over, each value quoted the way the driver reads it
// (OdbcQuote, or FreeTdsQuote for FreeTDS), so no value can add an ODBC attribute of its own.
#include <QMap>
#include <QSqlDatabase>
#include <QString>

enum class DatabaseBackend { None, SqlServer, Embedded };

struct DriverConnection {
    DatabaseBackend backend = DatabaseBackend::None;
    QString odbcConnectionString;  // SqlServer: the text for SQLDriverConnect
    QString embeddedFile;  // Embedded: absolute path of the database file
    QString server;  // for messages: the server as configured
    QString database;  // for messages: catalog or file
    QString secret;  // the password, masked out of every driver message
    bool readOnly = false;  // the connection only reads (SQLite mode=ro; ODBC's read-only access mode)
    // "SQL Server '<server>', database '<db>'" or "embedded database '<file>'"; never a password.
    QString Describe() const;
};

// Keys lower-cased, values unquoted; the last of repeated keys wins.
QMap<QString, QString> ParseAdoConnectionString(const QString& text);

// The value as one ADO attribute value: unchanged when it reads back as itself, otherwise in
// '"' with every '"' doubled (a ';', a quote first, blanks at either end).
QString AdoQuote(const QString& value);

// "{value}" with every '}' doubled: ODBC's rule, which Microsoft's drivers follow.
QString OdbcQuote(const QString& value);

// The value as FreeTDS's ODBC driver reads it back: unchanged unless it holds a ';' or starts
// with '{', else in braces as it stands. That driver ends a braced value at the first "};"
// and keeps every brace before it ("}}" stays two), so a value holding "};" cannot be written
// at all (FreeTdsCanRead is false for it).
QString FreeTdsQuote(const QString& value);
bool FreeTdsCanRead(const QString& value);

// Throws DatabaseError for an empty text, an unknown provider, an unknown encryption level, or
// (FreeTDS) a value the driver cannot read back as it is.
//
// The connection's TLS is `encryption`, whatever the ADO text's "Use Encryption for Data" says:
// "request" (the default) encrypts whenever the server offers it, the login at least; "require"
// refuses a server that does not; "off" never asks (an old server whose TLS the driver cannot
// speak). FreeTDS takes it as its "Encryption" attribute; another driver (Microsoft's) gets
// "Encrypt=yes" for "require" and keeps its own default otherwise.
DriverConnection ToDriverConnection(
    const QString& adoText, const QString& odbcDriver, const QString& encryption = QStringLiteral("request"));

// Opens db (re-created under connectionName with the driver the connection needs).
// SQL Server: SQL_ATTR_LOGIN_TIMEOUT = loginTimeoutSeconds. Embedded: the file must exist
// (it is never created here), WAL journal, synchronous NORMAL (crash of the program safe), busy time-out, and the
// server functions registered. Throws DatabaseError naming server and database.
void OpenDriverConnection(
    QSqlDatabase& db, const QString& connectionName, const DriverConnection& target, int loginTimeoutSeconds);

// Opens (or with create, creates) an embedded database file on db, configured as above; a
// read-only connection leaves the journal settings as the file has them.
void OpenEmbeddedFile(
    QSqlDatabase& db, const QString& connectionName, const QString& file, bool create, bool readOnly = false);

// The SQLite handle of an open embedded database; null for any other connection.
struct sqlite3* SqliteHandle(const QSqlDatabase& db);
