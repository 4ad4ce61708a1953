#pragma once
// A private PostgreSQL server for one test: a fresh cluster in a scratch folder, listening on a
// free port of 127.0.0.1, reached through the psqlODBC driver. Stopped (by its PID) when the
// fixture ends. Run as the "postgres" account when the tests run as root.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Empty when the server runs; otherwise what is missing or what failed.
    const QString& Problem() const { return m_problem; }
    // The ODBC connection text for the server's "postgres" database.
    QString OdbcText() const;

private:
    QString run(const QString& program, const QStringList& args);
    QStringList asServerUser(const QString& program, const QStringList& args) const;

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_problem;
};
