#pragma once
// A named statement of a data module: a query (opened, read whole into memory and walked),
// a command or stored procedure (executed), or a table read whole. Every value travels as a
// bound parameter; the text of a statement is fixed and chosen by the connection's dialect.
#include "data/ResultRows.h"
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class SqliteStatement;
class StatementConnection;
struct StatementDef;

struct TField {
    QVariant value;
    QString Name;
    // A text stored as bytes that are not valid UTF-8 (embedded database): each invalid
    // sequence reads as U+FFFD.
    bool InvalidUtf8 = false;
    bool IsNull() const;
    QString AsString() const;  // NULL -> ""; a date-time as "YYYY-MM-DD HH:MM:SS[.fff]"
    int AsInteger() const;  // NULL -> 0; throws DatabaseError for a text that is no integer
    qint64 AsInt64() const;  // NULL -> 0; as above
    double AsFloat() const;  // NULL -> 0; as above
    QDateTime AsDateTime() const;  // NULL -> invalid; throws DatabaseError for a text that is no date-time
};

class TParameter {
public:
    QString Name;  // as declared; procedure parameters carry their '@'
    QVariant Value;  // a null QVariant binds SQL NULL
    void setValue(const QVariant& v) { Value = v; }
    // Declared type (QMetaType id, for typed NULLs) and whether the server writes it back.
    int DataType = QMetaType::UnknownType;
    bool Output = false;
};

// A declared result column: its name, type and the width to which texts are cut (0: none).
struct TColumnDef {
    enum Type { Int, Float, DateTime, Text };
    QString name;
    Type type = Text;
    int width = 0;
};

class TStatement {
public:
    enum Kind { Query, Command, StoredProc, Table };

    TStatement(StatementConnection* connection, const StatementDef& def);
    ~TStatement();

    QString Name;
    Kind kind;

    TParameter& ParamByName(const QString& name);  // case-insensitive, '@' optional; throws DatabaseError
    const std::deque<TParameter>& Params() const { return m_params; }
    TParameter& ParamAt(int index);  // in declaration order; throws DatabaseError when out of range

    // Opening an open statement closes it first. Reads every row, then fires AfterOpen.
    void Open();
    void Close();
    bool Active() const { return m_active; }

    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;  // 0 while closed
    void First();
    void Next();
    void Prior();

    TField FieldByName(const QString& name) const;  // case-insensitive; throws DatabaseError
    // The same in two steps, for a caller that reads a field on many rows: the field's index
    // (throws DatabaseError for a name the statement does not declare) and the field at it.
    int FieldIndex(const QString& name) const;
    TField Field(int index) const;
    // Field(index).AsString() and Field(index).AsInt64(), read straight from a plain cell (NULL,
    // a text of a text column, an integer of an int column), through the field's value otherwise.
    QString FieldText(int index) const;
    qint64 FieldInt64(int index) const;

    void ExecSQL();

    // On the embedded database a statement is prepared once and reused by later executions;
    // the connection drops the prepared statements before it closes (and a failed execution
    // drops its own).
    void ReleasePrepared();

    // Executions (Open and ExecSQL) of this statement, and of every statement of the process.
    int Executions = 0;
    static qint64 TotalExecutions;

    std::function<void()> BeforeOpen;
    std::function<void()> AfterOpen;
    int CommandTimeout = 500;

    // The statement text for each dialect, and the declared result columns.
    const QString& TSqlText() const { return m_tsql; }
    const QString& SqliteText() const { return m_sqlite; }
    const std::vector<TColumnDef>& Columns() const { return m_columns; }

private:
    [[noreturn]] void fail(const QString& what) const;
    void run(bool readRows);
    void drainResults(QSqlQuery& q) const;
    int columnIndex(const QString& name) const;
    size_t checkedField(int index) const;
    TField valueAt(size_t column) const;
    std::optional<SqliteCell> plainCell(size_t column) const;
    std::optional<SqliteCell> plainCell(size_t row, size_t column) const;
    QVariant cellValue(size_t row, size_t column) const;
    void checkDateTimes(size_t row) const;

    // One statement of the text (or of a procedure's body) with positional placeholders,
    // prepared on the connection at its first execution.
    struct PreparedPart {
        QString sql;
        QStringList names;
        std::unique_ptr<SqliteStatement> kept;  // embedded database
        std::unique_ptr<QSqlQuery> query;  // SQL Server, for one execution
        std::vector<TParameter*> params;  // the parameter of each placeholder, found at the first execution
        // What each placeholder of a kept statement holds from its last execution (none before the first).
        std::vector<std::optional<QVariant>> bound;
    };
    void readEmbeddedParts(const QSqlDatabase& db);
    void resolveParameters(PreparedPart& part);
    std::vector<int> columnSources(const QStringList& resultNames) const;
    void runKept(PreparedPart& part, const QSqlDatabase& db, bool readsRows);
    void runOnServer(PreparedPart& part, const QSqlDatabase& db, bool readsRows);

    StatementConnection* m_connection;
    std::vector<PreparedPart> m_prepared;
    QString m_preparedBody;  // the procedure body m_prepared was made from
    std::unique_ptr<QSqlQuery> m_bodyQuery;  // reads a procedure's body
    QString m_tsql;
    QString m_sqlite;
    std::deque<TParameter> m_params;
    std::vector<TColumnDef> m_columns;
    std::vector<size_t> m_dateTimeColumns;
    // Names as callers spell them, found once (case-insensitive, '@' optional for parameters).
    QHash<QString, TParameter*> m_paramByName;
    mutable QHash<QString, int> m_columnByName;
    ResultRows m_rows;
    int m_row = 0;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
};
