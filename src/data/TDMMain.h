#pragma once
// The data module of the connection: the single database connection IVRDB through which
// every statement runs, the server date and the station lookup.
#include "data/DriverConnection.h"
#include "data/StatementConnection.h"
#include "data/TStatement.h"
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDMMain : public StatementConnection {
public:
    TDMMain();
    ~TDMMain() override;
    TDMMain(const TDMMain&) = delete;
    TDMMain& operator=(const TDMMain&) = delete;

    // The connection, under a connection name of its own. Closed until Open().
    QSqlDatabase IVRDB;
    // ADO-style text (see BuildConnectionString); turned into the driver connection on Open().
    QString ConnectionString;
    // ODBC driver for SQL Server ([DataBase] "OdbcDriver").
    QString OdbcDriver = QStringLiteral("FreeTDS");
    // TLS of the SQL Server connection ([DataBase] "Encryption"): "request" (when the server
    // offers it), "require" or "off" (see ToDriverConnection).
    QString Encryption = QStringLiteral("request");
    int ConnectionTimeout = 120;  // seconds to log in
    int CommandTimeout = 500;  // seconds, for statements that carry none of their own
    bool ReadOnly = false;  // opened for reading only (the status page's connection)

    TStatement* QrDate = nullptr;  // SELECT server time AS DateServer
    TStatement* QrFindUserSys = nullptr;  // station lookup (no step of the work cycle opens it)
    TStatement* SPGetNextID = nullptr;  // procedure GetNextId, declared only

    QString BplPath;  // trimmed BplPath of the station found by QrFindUserSys
    QString LastConnectError;  // why the last Open() failed (never holds a password)
    // Told (with the operator's warning text) when the station lookup finds no station code.
    std::function<void(const QString& warning)> OnStationCodeMissing;

    // Opens the connection from ConnectionString; throws DatabaseError naming server and database.
    void Open();
    void Close();
    bool Connected() const;
    // Statements call this: opens the connection first when it is closed.
    void EnsureConnected();
    // The embedded database: when the file at the configured path is no longer the one open
    // (renamed, moved away, deleted or replaced by another file), closes the connection so
    // that the next statement opens the file that is there now; a missing file is never
    // created (that statement fails, naming the path). Returns what changed, for the log;
    // empty when the file is still the one open (or for SQL Server).
    QString CloseWhenFileReplaced();
    DatabaseBackend Backend() const override { return m_target.backend; }
    QSqlDatabase OpenedDatabase() override;
    const QString& ConnectionName() const { return m_connectionName; }
    // How many times the connection has been opened: a new value means a new session (the
    // embedded file may be another one).
    int OpenCount() const { return m_openCount; }
    QString Describe() const { return m_target.Describe(); }

    // Creates a statement from the statement table, owned by this module.
    TStatement* CreateStatement(const QString& name);

private:
    QString m_connectionName;
    DriverConnection m_target;
    // Identity of the embedded file opened (device and inode); 0 when unknown.
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    int m_openCount = 0;
    std::vector<std::unique_ptr<TStatement>> m_statements;
};

// Reopens the date query and returns its DateServer: the server's current time.
QDateTime GetServerDate(TDMMain* dm, TStatement* QrDate);
