/*
 * Wraps the SQLite C API for the test tooling: a connection opened on an existing file with a long
 * busy time-out, a self-finalizing prepared statement, and SchoolDb methods that insert the line,
 * settings and message rows and read them back. WriteLock opens a second connection and holds the
 * write lock for its lifetime. Every error becomes std::runtime_error carrying at most 200
 * characters of the SQL.
 */
#include "SchoolDb.h"

#include <sqlite3.h>

#include <optional>
#include <stdexcept>

namespace {
// Longer than every write lock the suite holds on purpose.
const int kBusyTimeoutMs = 120000;

sqlite3* openFile(const QString& file)
{
    sqlite3* db = nullptr;
    // Opens without SQLITE_OPEN_CREATE, so a missing file is an error rather than a new empty
    // database.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // When allocation fails, db stays null and only the return code can explain the failure;
        // sqlite3_close on null does nothing.
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw std::runtime_error(QString("cannot open %1: %2").arg(file, why).toStdString());
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

void execOn(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec does not always fill error, so the connection's last message stands in.
        const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw std::runtime_error(QString("%1 failed: %2").arg(sql.left(200), why).toStdString());
    }
}

// A prepared statement that finalizes itself.
class Statement {
public:
    // Preparation failures throw, so the destructor only ever finalizes a prepared statement.
    Statement(sqlite3* db, const QString& sql) : m_sql(sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(QString("%1 failed: %2").arg(sql.left(200), sqlite3_errmsg(db)).toStdString());
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(
            QString("%1 failed: %2").arg(m_sql.left(200), sqlite3_errmsg(sqlite3_db_handle(m_stmt))).toStdString());
    }
    void Reset()
    {
        // Reset alone would keep the previous row's values; clearing makes every parameter NULL
        // until it is bound again.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    void Bind(int i, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is freed when Bind returns.
        sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, qint64 n) { sqlite3_bind_int64(m_stmt, i, n); }
    void BindNull(int i) { sqlite3_bind_null(m_stmt, i); }
    QVariant Value(int i) const
    {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL: return QVariant();
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
        // Every type other than NULL and integer, floats included, is read back as its text.
        default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)));
        }
    }

private:
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};
}

int Wave::Size() const
{
    // Singles count one each, so groups {89, 89} with 10 singles give 188.
    int n = singles;
    for (int g : groups)
        n += g;
    return n;
}

QString Wave::Describe() const
{
    // Groups {89, 89} with 10 singles read "89+89+10 singles".
    QStringList parts;
    for (int g : groups)
        parts << QString::number(g);
    parts << QString("%1 singles").arg(singles);
    return parts.join('+');
}

SchoolDb::SchoolDb(const QString& file) : m_db(openFile(file)), m_file(file)
{
    // WAL lets this connection read while the gateway's connection writes.
    Exec("PRAGMA journal_mode=WAL");
}

SchoolDb::~SchoolDb()
{
    sqlite3_close(m_db);
}

void SchoolDb::Exec(const QString& sql)
{
    execOn(m_db, sql);
}

void SchoolDb::AddLine(const QString& number, const QString& user, const QString& password)
{
    Statement line(m_db,
        "INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password, SMSNumber_BlackList) "
        "VALUES (?, ?, ?, NULL)");
    line.Bind(1, number);
    line.Bind(2, user);
    line.Bind(3, password);
    line.Step();
    // A new Sms_Setup row is added on every call, so calling AddLine twice leaves two rows.
    Exec("INSERT INTO Sms_Setup (Proxy_Use, Proxy_IP, Proxy_Port, Proxy_UserName, Proxy_Password, Balance, Farsi, "
         "English, LastSMSID, FirstSms, EndSms, ActiveSmsServer, ActiveIVRServer, ActiveAutoSms, StatusRecive, ISOFF) "
         "VALUES (0, '', 0, '', '', 0, 0, 0, 0, '', '', 1, 0, 0, 1, 0)");
}

void SchoolDb::Queue(const Wave& wave, const QString& line, int tryMax)
{
    // Due since a minute ago in the database's local time, as the gateway's clock reads it.
    Statement insert(m_db,
        "INSERT INTO Sms_Sms (Student_Ref, Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, "
        "IsValid, IsNeedDelivery, SMSGroup_Ref, Flash, LenSms) "
        "VALUES (NULL, ?, ?, ?, 0, 0, ?, datetime('now', 'localtime', '-1 minute'), 0, 1, ?, 0, '1F')");
    // Phone numbers continue after the current row count: with 12 rows, the first new phone is
    // 09120000013.
    qint64 phone = Scalar("SELECT COUNT(*) FROM Sms_Sms");
    // New groups are numbered after the highest SMSGroup_Ref already present, starting at 1 in an
    // empty table.
    qint64 group = Scalar("SELECT COALESCE(MAX(SMSGroup_Ref), 0) FROM Sms_Sms");
    auto add = [&](int count, std::optional<qint64> ref) {
        // IMMEDIATE takes the write lock at the start, waiting up to the busy time-out while
        // another connection holds it.
        Exec("BEGIN IMMEDIATE");
        try {
            for (int i = 0; i < count; ++i) {
                insert.Reset();
                insert.Bind(1, QString("0912%1").arg(++phone, 7, 10, QChar('0')));
                insert.Bind(2, ref ? QString("fault suite group %1").arg(*ref) : QString("fault suite single"));
                insert.Bind(3, line);
                insert.Bind(4, qint64(tryMax));
                if (ref)
                    insert.Bind(5, *ref);
                else
                    insert.BindNull(5);
                insert.Step();
            }
            Exec("COMMIT");
        } catch (...) {
            // The rollback's own result is ignored so that the original exception is the one
            // rethrown.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    };
    // Each group gets its own transaction; all singles share one last transaction, which is empty
    // when singles is 0.
    for (int size : wave.groups)
        add(size, ++group);
    add(wave.singles, std::nullopt);
}

QList<MessageRow> SchoolDb::Messages()
{
    Statement q(m_db,
        "SELECT Sms_Id, Send_FeedBack, COALESCE(TryNo, 0), COALESCE(TryMax, 0), Send_RefCode, "
        "COALESCE(Comment, '') FROM Sms_Sms ORDER BY Sms_Id");
    QList<MessageRow> rows;
    while (q.Step()) {
        MessageRow r;
        r.smsId = q.Value(0).toLongLong();
        r.code = q.Value(1);
        r.tryNo = q.Value(2).toInt();
        r.tryMax = q.Value(3).toInt();
        r.refCode = q.Value(4);
        r.comment = q.Value(5).toString();
        rows.append(r);
    }
    return rows;
}

qint64 SchoolDb::Scalar(const QString& sql)
{
    Statement q(m_db, sql);
    // No row, or NULL in the first column, both read as 0.
    return q.Step() ? q.Value(0).toLongLong() : 0;
}

QString SchoolDb::Text(const QString& sql)
{
    Statement q(m_db, sql);
    return q.Step() ? q.Value(0).toString() : QString();
}

bool SchoolDb::WriteLockFree()
{
    // A zero time-out makes BEGIN IMMEDIATE fail at once with SQLITE_BUSY instead of waiting up to
    // two minutes.
    sqlite3_busy_timeout(m_db, 0);
    const bool free = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (free)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Restored so that later statements wait for locks again.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return free;
}

QHash<qint64, int> SchoolDb::ReceivedCounts()
{
    Statement q(m_db, "SELECT Web_ID, COUNT(*) FROM Sms_Received GROUP BY Web_ID");
    QHash<qint64, int> counts;
    while (q.Step())
        counts.insert(q.Value(0).toLongLong(), int(q.Value(1).toLongLong()));
    return counts;
}

QString SchoolDb::IntegrityCheck()
{
    // The argument caps the report at 20 lines; a sound file yields the single line "ok".
    Statement q(m_db, "PRAGMA integrity_check(20)");
    QStringList lines;
    while (q.Step())
        lines << q.Value(0).toString();
    return lines.join("; ");
}

WriteLock::WriteLock(const QString& file) : m_db(openFile(file))
{
    try {
        // Takes the write lock at once, so other writers wait on their busy time-out until this
        // object is destroyed.
        execOn(m_db, "BEGIN EXCLUSIVE");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection from openFile
        // is closed here.
        sqlite3_close(m_db);
        throw;
    }
}

WriteLock::~WriteLock()
{
    // Nothing was written, so rolling back only releases the lock.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}
