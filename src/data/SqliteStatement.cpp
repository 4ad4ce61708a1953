#include "data/SqliteStatement.h"
#include "util/Errors.h"
#include <QByteArray>
#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql, const QString& owner) : m_db(db), m_owner(owner)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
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
    const QString why = QString::fromUtf8(message && *message ? message : sqlite3_errstr(code));
    throw DatabaseError(m_owner.isEmpty() ? why : m_owner + QStringLiteral(": ") + why);
}

void SqliteStatement::Bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return;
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

QVariant SqliteStatement::Value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    }
}

bool SqliteStatement::HoldsInvalidUtf8(int column) const
{
    const int type = sqlite3_column_type(m_stmt, column);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return false;
    const void* data = sqlite3_column_blob(m_stmt, column);
    return !QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column)).isValidUtf8();
}

void SqliteStatement::Reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}
