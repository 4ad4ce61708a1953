#pragma once
// Turns the ADO-style connection string of TDMMain into a driver connection:
// SQL Server through Qt's ODBC driver (FreeTDS by default), or the embedded SQLite file.
//
// The ADO text is read by OLE DB rules: "Key=Value" pairs split on ';', keys compared without
// regard to case, a value may be quoted with '"' or '\''. Only the attributes that mean
// something to the driver are carried over, each value quoted in braces with '}' doubled, so
// no value can add an ODBC attribute of its own.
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
    // "SQL Server '<server>', database '<db>'" or "embedded database '<file>'"; never a password.
    QString Describe() const;
};

// Keys lower-cased, values unquoted; the last of repeated keys wins.
QMap<QString, QString> ParseAdoConnectionString(const QString& text);

// The value as one ADO attribute value: unchanged when it reads back as itself, otherwise in
// '"' with every '"' doubled (a ';', a quote first, blanks at either end).
QString AdoQuote(const QString& value);

// "{value}" with every '}' doubled.
QString OdbcQuote(const QString& value);

// Throws DatabaseError for an empty text or an unknown provider.
DriverConnection ToDriverConnection(const QString& adoText, const QString& odbcDriver);

// Opens db (re-created under connectionName with the driver the connection needs).
// SQL Server: SQL_ATTR_LOGIN_TIMEOUT = loginTimeoutSeconds. Embedded: the file must exist
// (it is never created here), WAL journal, synchronous NORMAL (crash of the program safe), busy time-out, and the
// server functions registered. Throws DatabaseError naming server and database.
void OpenDriverConnection(
    QSqlDatabase& db, const QString& connectionName, const DriverConnection& target, int loginTimeoutSeconds);

// Opens (or with create, creates) an embedded database file on db, configured as above.
void OpenEmbeddedFile(QSqlDatabase& db, const QString& connectionName, const QString& file, bool create);

// The SQLite handle of an open embedded database; null for any other connection.
struct sqlite3* SqliteHandle(const QSqlDatabase& db);
