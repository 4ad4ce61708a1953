/*
 * Wraps one SQLite statement: the constructor prepares it once, Bind and Step run executions, and
 * Reset ends one. Every SQLite failure goes through fail and comes out as a DatabaseError. Cell
 * reads a column without copying it, and SqliteCell::Value makes the copy into a QVariant. A text
 * of only blanks or comments prepares to no statement; Bind and Reset then do nothing, Step
 * returns false and ColumnCount 0.
 */
#include "data/SqliteStatement.h"
#include "util/Errors.h"
#include <QByteArray>
#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql, const QString& owner) : m_db(db), m_owner(owner)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_finalize accepts the null statement a failed prepare may leave, and clearing
        // m_stmt keeps no pointer to a statement that was never made.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(rc);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::fail(int code) const
{
    const char* message = sqlite3_errmsg(m_db);
    // The connection's own message is preferred; when it is missing or empty, SQLite's generic
    // text for the code is used instead.
    const QString why = QString::fromUtf8(message && *message ? message : sqlite3_errstr(code));
    throw DatabaseError(m_owner.isEmpty() ? why : m_owner + QStringLiteral(": ") + why);
}

void SqliteStatement::Bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return;
    // SQLite numbers placeholders from 1, so index 0 binds the first '?'.
    const int at = index + 1;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, at);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: rc = sqlite3_bind_int64(m_stmt, at, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, at, value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            if (bytes.isNull()) {
                rc = sqlite3_bind_null(m_stmt, at);
                break;
            }
            // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because `bytes` here,
            // and `text` below, are freed when the case ends, while the value stays bound until it
            // is bound again.
            rc = sqlite3_bind_blob64(m_stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString string = value.toString();
            if (string.isNull()) {  // a null text is NULL, an empty one a text
                rc = sqlite3_bind_null(m_stmt, at);
                break;
            }
            const QByteArray text = string.toUtf8();
            rc = sqlite3_bind_text64(
                m_stmt, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

bool SqliteStatement::Step()
{
    if (!m_stmt)
        return false;  // a text of only blanks or comments
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail never returns, so every step result other than a row or the end becomes a throw.
    fail(rc);
}

int SqliteStatement::ColumnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString SqliteStatement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

SqliteCell SqliteStatement::Cell(int column) const
{
    // The column's value is looked up once and read through the sqlite3_value calls, which
    // cost less than a sqlite3_column call each (the statement and its row belong to this
    // thread alone).
    sqlite3_value* value = sqlite3_column_value(m_stmt, column);
    SqliteCell cell;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        cell.type = SqliteCell::Integer;
        cell.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        cell.type = SqliteCell::Float;
        cell.real = sqlite3_value_double(value);
        break;
    case SQLITE_NULL: break;
    case SQLITE_BLOB: {
        const void* data = sqlite3_value_blob(value);
        cell.type = SqliteCell::Blob;
        cell.bytes = QByteArrayView(static_cast<const char*>(data), sqlite3_value_bytes(value));
        break;
    }
    default: {
        // sqlite3_value_text is called before sqlite3_value_bytes so that the byte count is that
        // of the UTF-8 text just produced.
        const unsigned char* text = sqlite3_value_text(value);
        cell.type = SqliteCell::Text;
        cell.bytes = QByteArrayView(reinterpret_cast<const char*>(text), sqlite3_value_bytes(value));
        break;
    }
    }
    return cell;
}

QVariant SqliteCell::Value() const
{
    switch (type) {
    case Integer: return QVariant(qlonglong(integer));
    case Float: return QVariant(real);
    case Null: return QVariant();
    case Blob: return QVariant(bytes.toByteArray());
    case Text: break;
    }
    return QVariant(QString::fromUtf8(bytes));
}

bool SqliteCell::HoldsInvalidUtf8() const
{
    return (type == Text || type == Blob) && !bytes.isValidUtf8();
}

void SqliteStatement::Reset()
{
    // Reset returns the statement to its start. The error code it can repeat from the last step is
    // ignored, since Step has already thrown it.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}
