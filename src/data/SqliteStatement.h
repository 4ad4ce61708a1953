#pragma once
// One prepared statement on the embedded database's SQLite handle, kept from one execution to
// the next. Bound values stay bound between executions (only a changed one needs binding
// again); Reset() ends an execution and releases what it holds of the file.
#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A column of a row as SQLite holds it. The bytes of a text or blob belong to the statement
// (valid until its next Step or Reset) or to whoever copied them.
struct SqliteCell {
    enum Type { Null, Integer, Float, Text, Blob };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;
    // What the cell reads as: qlonglong, double, QString, QByteArray or a null QVariant. A text
    // is read as UTF-8, each invalid byte sequence as U+FFFD.
    QVariant Value() const;
    // Whether the bytes of a text (or blob) are not valid UTF-8.
    bool HoldsInvalidUtf8() const;
};

class SqliteStatement {
public:
    // Prepares the text on the handle. Every failure throws DatabaseError with SQLite's
    // message, after "<owner>: " when an owner (the statement's name) is given.
    SqliteStatement(sqlite3* db, const QString& sql, const QString& owner = QString());
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3* Handle() const { return m_db; }
    // Binds the value of placeholder `index` (0-based): NULL for a null QVariant, a null text
    // or null bytes; integers, doubles, byte arrays as blobs, anything else as its text.
    void Bind(int index, const QVariant& value);
    // The next row: true while there is one, false at the end; throws for a failed step.
    bool Step();
    int ColumnCount() const;
    QString ColumnName(int column) const;
    // The column of the current row.
    SqliteCell Cell(int column) const;
    QVariant Value(int column) const { return Cell(column).Value(); }
    void Reset();

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* m_db;
    QString m_owner;
    sqlite3_stmt* m_stmt = nullptr;
};
