/*
 * Sets up and tears down one test's embedded database in a temporary program folder. The
 * constructor takes a distinct connection name from a process-wide counter and points the program
 * folder at the temporary directory. It then pins the embedded clock, copies schema.sql and
 * demo.sql from the source tree, creates db/school.sqlite, writes an InitPrg.ini that names the
 * database, and opens its own connection. The destructor undoes this in reverse: it closes and
 * removes the connection, unpins the clock and clears the program folder. exec and scalar bind
 * values in order and turn QDateTime into database text; insertSms builds its INSERT from a column
 * map.
 */
#include "EmbeddedDb.h"
#include "data/DriverConnection.h"
#include "data/EmbeddedClock.h"
#include "data/EmbeddedDatabase.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>

QDateTime EmbeddedDb::DefaultNow()
{
    // A fixed date, so tests do not depend on the real clock.
    return QDateTime(QDate(2024, 5, 15), QTime(10, 0, 0));
}

QString DbText(const QDateTime& value)
{
    return EmbeddedDateTimeText(value);
}

EmbeddedDb::EmbeddedDb(const QDateTime& now, bool withDemo) : m_now(now)
{
    // The atomic counter gives names such as test-embedded-1 and test-embedded-2, so two fixtures
    // never share a Qt connection name.
    static std::atomic<int> counter {0};
    m_connection = QStringLiteral("test-embedded-%1").arg(++counter);
    EXPECT_TRUE(m_dir.isValid());
    // The program folder is set before CreateEmbeddedDatabase, which is given a relative path.
    SetProgramFolder(folder());
    EmbeddedClock::Pin(now);

    QDir().mkpath(folder() + QStringLiteral("db"));
    for (const char* name : {"schema.sql", "demo.sql"}) {
        const QString from = QStringLiteral(TESSALY_SOURCE_DIR "/resources/db/") + QLatin1String(name);
        const QString to = folder() + QStringLiteral("db/") + QLatin1String(name);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }
    QString error;
    EXPECT_TRUE(CreateEmbeddedDatabase(QStringLiteral("db/school.sqlite"), withDemo, &error)) << error.toStdString();

    QFile ini(folder() + iniFileName());
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini file is written with \r\n line endings.
    ini.write(
        "[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=60\r\n");
    ini.close();

    // An exception from the open is recorded as a test failure instead of escaping the
    // constructor.
    try {
        OpenEmbeddedFile(m_db, m_connection, databaseFile(), false);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

EmbeddedDb::~EmbeddedDb()
{
    m_db.close();
    // The handle is dropped before removeDatabase, because Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    EmbeddedClock::Unpin();
    SetProgramFolder(QString());
}

QString EmbeddedDb::folder() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString EmbeddedDb::databaseFile() const
{
    return folder() + QStringLiteral("db/school.sqlite");
}

void EmbeddedDb::setNow(const QDateTime& now)
{
    m_now = now;
    EmbeddedClock::Pin(now);
}

void EmbeddedDb::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        // A QDateTime binds as database text, so DefaultNow binds as "2024-05-15 10:00:00" (with
        // optional milliseconds) and compares with stored text.
        q.bindValue(i, v.typeId() == QMetaType::QDateTime ? QVariant(DbText(v.toDateTime())) : v);
    }
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QVariant EmbeddedDb::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    // scalar uses EXPECT, so a failed query is recorded and the function still returns, with a
    // null value.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        q.bindValue(i, v.typeId() == QMetaType::QDateTime ? QVariant(DbText(v.toDateTime())) : v);
    }
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    // A query with no row gives a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

int EmbeddedDb::insertSms(const QVariantMap& columns)
{
    QStringList names, marks;
    QVariantList values;
    // Names and values are collected in the same loop, in the map's sorted key order, so each '?'
    // binds to its own column.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(QStringLiteral("INSERT INTO Sms_Sms (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values);
    // last_insert_rowid on this same connection gives the rowid of the insert just made.
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}
