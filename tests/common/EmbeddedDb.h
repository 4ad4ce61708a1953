#pragma once
// A fresh embedded school database for one test: a temporary program folder with the SQL
// files of resources/db under db/, a database file created from schema.sql (demo data on
// request), an InitPrg.ini whose [DataBase] section points at it, and the server clock
// pinned. The destructor unpins the clock and resets the program folder.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

class EmbeddedDb {
public:
    // The default "now": Wednesday 15 May 2024, 10:00:00 local time.
    static QDateTime DefaultNow();

    explicit EmbeddedDb(const QDateTime& now = DefaultNow(), bool withDemo = false);
    ~EmbeddedDb();
    EmbeddedDb(const EmbeddedDb&) = delete;
    EmbeddedDb& operator=(const EmbeddedDb&) = delete;

    QString folder() const;  // the program folder, with a trailing '/'
    QString databaseFile() const;  // absolute path
    static QString iniFileName() { return QStringLiteral("InitPrg.ini"); }

    // Moves the pinned clock.
    void setNow(const QDateTime& now);
    QDateTime now() const { return m_now; }

    // SQL on a connection of the fixture's own (with the server functions): for arranging
    // rows and checking them. Values bind positionally to '?'. Failures end the test.
    void exec(const QString& sql, const QVariantList& binds = {});
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    QSqlDatabase& db() { return m_db; }

    // Inserts a Sms_Sms row from column/value pairs and returns its Sms_Id.
    int insertSms(const QVariantMap& columns);

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QSqlDatabase m_db;
    QDateTime m_now;
};

// "YYYY-MM-DD HH:MM:SS[.fff]": the text a date-time column holds.
QString DbText(const QDateTime& value);
