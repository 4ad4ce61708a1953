#include "data/TStatement.h"
#include "data/EmbeddedClock.h"
#include "data/SqliteStatement.h"
#include "data/SqlText.h"
#include "data/StatementConnection.h"
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <exception>
#include <sql.h>
#include <sqlext.h>

namespace {
QString bareName(const QString& name)
{
    return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (t.isEmpty())
        return d;
    return t;
}

bool variantIsNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QDateTime)
        return !v.toDateTime().isValid();
    return false;
}

// The value as the driver is to receive it.
QVariant bindable(const TParameter& p, DatabaseBackend backend)
{
    // A text is always a text: the drivers bind a null QString as SQL NULL, so an empty one is
    // handed over as a non-null empty text. NULL is written only for a null QVariant.
    if (p.Value.typeId() == QMetaType::QString)
        return static_cast<const QString*>(p.Value.constData())->isNull() ? QVariant(QString(QLatin1String("")))
                                                                          : p.Value;
    if (variantIsNull(p.Value)) {
        if (backend == DatabaseBackend::SqlServer) {
            // A typed NULL lets the ODBC driver describe the parameter with the right SQL type.
            if (p.DataType == QMetaType::QString)
                return QVariant(QString());
            if (p.DataType == QMetaType::QDateTime)
                return QVariant(QDateTime());
        }
        return QVariant();
    }
    if (backend == DatabaseBackend::Embedded) {
        switch (p.Value.typeId()) {
        case QMetaType::QDateTime: return EmbeddedDateTimeText(p.Value.toDateTime());
        case QMetaType::QDate: return EmbeddedDateTimeText(QDateTime(p.Value.toDate(), QTime(0, 0)));
        case QMetaType::Bool: return p.Value.toBool() ? 1 : 0;
        default: break;
        }
    }
    return p.Value;
}

// Whether a bound value can stand for the next one: the same type, both NULL or both not, and equal.
bool sameBinding(const QVariant& bound, const QVariant& next)
{
    if (bound.typeId() != next.typeId() || bound.isNull() != next.isNull())
        return false;
    if (next.typeId() == QMetaType::QString) {
        const QString& a = *static_cast<const QString*>(bound.constData());
        const QString& b = *static_cast<const QString*>(next.constData());
        return a.isNull() == b.isNull() && a == b;
    }
    return bound == next;
}

// The server-side limit of one execution, where the driver offers one.
void applyQueryTimeout(QSqlQuery& q, DatabaseBackend backend, int seconds)
{
    if (backend != DatabaseBackend::SqlServer || seconds <= 0 || !q.result())
        return;
    const QVariant h = q.result()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0)
        return;
    SQLHANDLE stmt = *static_cast<const SQLHANDLE*>(h.constData());
    if (stmt)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
}

// What QVariant::toString() gives, without its general conversion for a text or an integer.
QString variantText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return *static_cast<const QString*>(v.constData());
    case QMetaType::Int: return QString::number(*static_cast<const int*>(v.constData()));
    case QMetaType::LongLong: return QString::number(*static_cast<const qlonglong*>(v.constData()));
    default: return v.toString();
    }
}

DatabaseError notADateTime(const QString& statement, const TColumnDef& col, const QVariant& raw)
{
    return DatabaseError(
        QStringLiteral("%1: column %2 holds '%3', which is not a date-time").arg(statement, col.name, raw.toString()));
}

// An integer as an int where it fits, else as a 64-bit integer.
QVariant integerValue(qint64 v)
{
    if (v >= INT_MIN && v <= INT_MAX)
        return int(v);
    return v;
}

// A text cut to the column's width.
QString cutToWidth(QString s, const TColumnDef& col)
{
    if (col.width > 0 && s.size() > col.width)
        s.truncate(col.width);
    return s;
}

// The value of a declared column from what the database gave.
QVariant normalise(const QVariant& raw, const TColumnDef& col, const QString& statement)
{
    if (variantIsNull(raw))
        return QVariant();
    switch (col.type) {
    case TColumnDef::Int: {
        bool ok = false;
        const qint64 v = raw.toLongLong(&ok);
        if (!ok)
            return raw;  // left as read; the field's accessors report it
        return integerValue(v);
    }
    case TColumnDef::Float: {
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? QVariant(v) : raw;
    }
    case TColumnDef::DateTime: {
        if (raw.typeId() == QMetaType::QDateTime)
            return raw;
        if (raw.typeId() == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        // A text is checked here and placed in the local time zone when the field is read:
        // that conversion is the costly part, and most columns of a listing are never read.
        QDate date;
        QTime time;
        if (!ReadEmbeddedDateFields(raw.toString(), &date, &time))
            throw notADateTime(statement, col, raw);
        return raw.toString();
    }
    case TColumnDef::Text:
        return cutToWidth(
            raw.typeId() == QMetaType::QDateTime ? EmbeddedDateTimeText(raw.toDateTime()) : variantText(raw), col);
    }
    return raw;
}
}

// ---------------------------------------------------------------- TField

bool TField::IsNull() const
{
    return variantIsNull(value);
}

QString TField::AsString() const
{
    if (IsNull())
        return QString(QLatin1String(""));
    if (value.typeId() == QMetaType::QDateTime)
        return EmbeddedDateTimeText(value.toDateTime());
    return variantText(value);
}

qint64 TField::AsInt64() const
{
    if (IsNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Bool: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return qint64(value.toDouble());
    default: break;
    }
    bool ok = false;
    const qint64 v = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("field %1: '%2' is not a valid integer value").arg(Name, value.toString()));
    return v;
}

int TField::AsInteger() const
{
    const qint64 v = AsInt64();
    if (v < INT_MIN || v > INT_MAX)
        throw DatabaseError(QStringLiteral("field %1: %2 does not fit a 32-bit integer").arg(Name).arg(v));
    return int(v);
}

double TField::AsFloat() const
{
    if (IsNull())
        return 0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        throw DatabaseError(
            QStringLiteral("field %1: '%2' is not a valid floating point value").arg(Name, value.toString()));
    return v;
}

QDateTime TField::AsDateTime() const
{
    if (IsNull())
        return QDateTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QDateTime d = ParseEmbeddedDateTime(value.toString());
    if (!d.isValid())
        throw DatabaseError(QStringLiteral("field %1: '%2' is not a valid date and time").arg(Name, value.toString()));
    return d;
}

// ---------------------------------------------------------------- TStatement

qint64 TStatement::TotalExecutions = 0;

TStatement::TStatement(StatementConnection* connection, const StatementDef& def)
    : Name(QString::fromLatin1(def.name)),
      kind(def.kind),
      CommandTimeout(def.commandTimeout),
      m_connection(connection),
      m_tsql(QString::fromUtf8(def.tsql)),
      m_sqlite(def.sqlite ? QString::fromUtf8(def.sqlite) : m_tsql)
{
    for (const TParameter& p : ParseParamDeclarations(QString::fromLatin1(def.params)))
        m_params.push_back(p);
    m_columns = ParseColumnDeclarations(QString::fromLatin1(def.columns));
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].type == TColumnDef::DateTime)
            m_dateTimeColumns.push_back(c);
    m_rows.Clear(m_columns.size());
}

void TStatement::fail(const QString& what) const
{
    throw DatabaseError(Name + QStringLiteral(": ") + what);
}

TParameter& TStatement::ParamByName(const QString& name)
{
    if (TParameter* known = m_paramByName.value(name))
        return *known;
    const QString wanted = bareName(name);
    for (TParameter& p : m_params)
        if (bareName(p.Name).compare(wanted, Qt::CaseInsensitive) == 0) {
            m_paramByName.insert(name, &p);
            return p;
        }
    fail(QStringLiteral("parameter '%1' not found").arg(name));
}

TParameter& TStatement::ParamAt(int index)
{
    if (index < 0 || size_t(index) >= m_params.size())
        fail(QStringLiteral("parameter %1 not found (the statement has %2)").arg(index).arg(m_params.size()));
    return m_params[size_t(index)];
}

int TStatement::columnIndex(const QString& name) const
{
    const auto known = m_columnByName.constFind(name);
    if (known != m_columnByName.constEnd())
        return *known;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_columnByName.insert(name, int(i));
            return int(i);
        }
    return -1;
}

void TStatement::Open()
{
    if (kind == Command || kind == StoredProc)
        fail(QStringLiteral("a command cannot be opened; it is executed"));
    if (m_active)
        Close();
    if (BeforeOpen)
        BeforeOpen();
    ++Executions;
    ++TotalExecutions;
    run(true);
    m_active = true;
    m_row = 0;
    m_bof = true;
    m_eof = m_rows.Count() == 0;
    if (AfterOpen)
        AfterOpen();
}

void TStatement::Close()
{
    m_rows.Clear(m_columns.size());
    m_active = false;
    m_row = 0;
    m_eof = m_bof = true;
}

bool TStatement::Eof() const
{
    return !m_active || m_eof;
}
bool TStatement::Bof() const
{
    return !m_active || m_bof;
}
bool TStatement::IsEmpty() const
{
    return m_rows.Count() == 0;
}
int TStatement::RecordCount() const
{
    return m_active ? int(m_rows.Count()) : 0;
}

void TStatement::First()
{
    if (!m_active)
        fail(QStringLiteral("cannot move in a closed dataset"));
    m_row = 0;
    m_bof = true;
    m_eof = m_rows.Count() == 0;
}

void TStatement::Next()
{
    if (!m_active)
        fail(QStringLiteral("cannot move in a closed dataset"));
    m_bof = false;
    if (size_t(m_row) + 1 < m_rows.Count())
        ++m_row;
    else
        m_eof = true;
}

void TStatement::Prior()
{
    if (!m_active)
        fail(QStringLiteral("cannot move in a closed dataset"));
    m_eof = m_rows.Count() == 0;
    if (m_row > 0)
        --m_row;
    else
        m_bof = true;
}

TField TStatement::FieldByName(const QString& name) const
{
    return Field(FieldIndex(name));
}

int TStatement::FieldIndex(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(QStringLiteral("field '%1' not found").arg(name));
    return i;
}

TField TStatement::Field(int index) const
{
    const size_t column = checkedField(index);
    TField f = valueAt(column);
    // U+FFFD in what was read: either stored so, or standing for bytes that are no UTF-8.
    f.InvalidUtf8 = m_columns[column].type == TColumnDef::Text && f.value.typeId() == QMetaType::QString &&
        variantText(f.value).contains(QChar::ReplacementCharacter) &&
        m_rows.Sqlite(size_t(m_row), column).HoldsInvalidUtf8();
    return f;
}

QString TStatement::FieldText(int index) const
{
    const size_t column = checkedField(index);
    if (const std::optional<SqliteCell> cell = plainCell(column)) {
        switch (cell->type) {
        case SqliteCell::Null: return QString(QLatin1String(""));
        case SqliteCell::Integer: return QString::number(cell->integer);
        default: return cutToWidth(m_rows.Text(size_t(m_row), column), m_columns[column]);
        }
    }
    return valueAt(column).AsString();
}

qint64 TStatement::FieldInt64(int index) const
{
    const size_t column = checkedField(index);
    if (const std::optional<SqliteCell> cell = plainCell(column)) {
        if (cell->type == SqliteCell::Null)
            return 0;
        if (cell->type == SqliteCell::Integer)
            return cell->integer;
    }
    return valueAt(column).AsInt64();
}

// The index of a field of an open statement; throws DatabaseError for any other.
size_t TStatement::checkedField(int index) const
{
    if (index < 0 || size_t(index) >= m_columns.size())
        fail(QStringLiteral("field %1 not found (the statement has %2)").arg(index).arg(m_columns.size()));
    if (!m_active)
        fail(QStringLiteral("cannot read field '%1' of a closed dataset").arg(m_columns[size_t(index)].name));
    return size_t(index);
}

// The field of the current row: its name and its cell turned into the declared column's value
// (all but the InvalidUtf8 mark, which only a field asked for as a whole looks for).
TField TStatement::valueAt(size_t column) const
{
    const TColumnDef& col = m_columns[column];
    TField f;
    f.Name = col.name;
    if (m_rows.Count() == 0)
        return f;
    f.value = cellValue(size_t(m_row), column);
    if (col.type == TColumnDef::DateTime && f.value.typeId() == QMetaType::QString) {
        const QDateTime d = ParseEmbeddedDateTime(f.value.toString());
        if (!d.isValid())
            throw notADateTime(Name, col, f.value);
        f.value = d;
    }
    return f;
}

// A cell of the current row that the embedded database gives in its column's own kind (NULL,
// an integer of an int column, a text of a text column): it reads without the general conversion.
std::optional<SqliteCell> TStatement::plainCell(size_t column) const
{
    if (m_rows.Count() == 0)
        return std::nullopt;
    return plainCell(size_t(m_row), column);
}

std::optional<SqliteCell> TStatement::plainCell(size_t row, size_t column) const
{
    if (m_rows.FromDriver(row, column))
        return std::nullopt;
    const SqliteCell cell = m_rows.Sqlite(row, column);
    const TColumnDef::Type type = m_columns[column].type;
    if (cell.type == SqliteCell::Null || (type == TColumnDef::Int && cell.type == SqliteCell::Integer) ||
        (type == TColumnDef::Text && cell.type == SqliteCell::Text))
        return cell;
    return std::nullopt;
}

// A cell turned into its column's value, a plain one straight from the cell.
QVariant TStatement::cellValue(size_t row, size_t column) const
{
    if (const std::optional<SqliteCell> cell = plainCell(row, column)) {
        switch (cell->type) {
        case SqliteCell::Null: return QVariant();
        case SqliteCell::Integer: return integerValue(cell->integer);
        default: return cutToWidth(m_rows.Text(row, column), m_columns[column]);
        }
    }
    return normalise(m_rows.Value(row, column), m_columns[column], Name);
}

// A date-time column that holds no date-time fails the opening, whether or not it is read.
void TStatement::checkDateTimes(size_t row) const
{
    for (const size_t c : m_dateTimeColumns) {
        const SqliteCell cell = m_rows.Sqlite(row, c);
        QDate date;
        QTime time;
        if (!m_rows.FromDriver(row, c) &&
            (cell.type == SqliteCell::Null ||
                (cell.type == SqliteCell::Text && ReadEmbeddedDateBytes(cell.bytes, &date, &time))))
            continue;
        normalise(m_rows.Value(row, c), m_columns[c], Name);  // throws for a value that is no date-time
    }
}

void TStatement::ExecSQL()
{
    if (kind == Table)
        fail(QStringLiteral("a table cannot be executed"));
    ++Executions;
    ++TotalExecutions;
    run(false);
}

TStatement::~TStatement() = default;

void TStatement::ReleasePrepared()
{
    m_prepared.clear();
    m_preparedBody.clear();
    m_bodyQuery.reset();
}

// The statements of the text (or of the procedure's current body), kept until the text
// changes; each is prepared at its first execution.
void TStatement::readEmbeddedParts(const QSqlDatabase& db)
{
    QStringList statements;
    if (kind == StoredProc) {
        if (!m_bodyQuery) {
            m_bodyQuery = std::make_unique<QSqlQuery>(db);
            m_bodyQuery->setForwardOnly(true);
            if (!m_bodyQuery->prepare(QStringLiteral("SELECT Body FROM Sys_Procedure WHERE Name = ?")))
                fail(QStringLiteral("cannot read procedure %1: %2")
                         .arg(m_sqlite.trimmed(), errorText(m_bodyQuery->lastError())));
        }
        QSqlQuery& body = *m_bodyQuery;
        body.bindValue(0, m_sqlite.trimmed());
        if (!body.exec())
            fail(QStringLiteral("cannot read procedure %1: %2").arg(m_sqlite.trimmed(), errorText(body.lastError())));
        if (!body.next())
            fail(QStringLiteral("procedure %1 does not exist in Sys_Procedure").arg(m_sqlite.trimmed()));
        const QString text = body.value(0).toString();
        body.finish();
        if (!m_prepared.empty() && text == m_preparedBody)
            return;
        m_prepared.clear();
        m_preparedBody = text;
        statements = SplitSqlStatements(text);
    } else {
        if (!m_prepared.empty())
            return;
        statements = SplitSqlStatements(m_sqlite);
    }
    for (const QString& statement : statements) {
        PositionalSql positional = ToPositionalPlaceholders(statement);
        m_prepared.push_back({std::move(positional.sql), std::move(positional.names), nullptr, nullptr, {}, {}});
    }
}

void TStatement::run(bool readRows)
{
    QSqlDatabase db = m_connection->OpenedDatabase();
    const DatabaseBackend backend = m_connection->Backend();
    m_rows.Clear(m_columns.size());

    // The statements to run, in order, each with its placeholders turned positional: on the
    // embedded database prepared once on its SQLite handle and kept (a failed execution drops
    // them), on SQL Server prepared for this execution.
    const bool keep = backend == DatabaseBackend::Embedded;
    struct ReleaseOnFailure {
        TStatement* statement;
        bool kept;
        int exceptions = std::uncaught_exceptions();
        ~ReleaseOnFailure()
        {
            if (kept && std::uncaught_exceptions() > exceptions)
                statement->ReleasePrepared();
        }
    } releaseOnFailure {this, keep};
    std::vector<PreparedPart> fresh;
    if (keep) {
        readEmbeddedParts(db);
    } else {
        PositionalSql positional = ToPositionalPlaceholders(m_tsql);
        fresh.push_back({std::move(positional.sql), std::move(positional.names), nullptr, nullptr, {}, {}});
    }
    std::vector<PreparedPart>& parts = keep ? m_prepared : fresh;

    EmbeddedClock::BatchScope sameNow;
    for (size_t n = 0; n < parts.size(); ++n) {
        PreparedPart& part = parts[n];
        const bool readsRows = readRows && n + 1 == parts.size();
        resolveParameters(part);
        if (keep)
            runKept(part, db, readsRows);
        else
            runOnServer(part, db, readsRows);
    }
}

void TStatement::resolveParameters(PreparedPart& part)
{
    if (part.params.size() == size_t(part.names.size()))
        return;
    // The last declared parameter of a name is the one bound; names are found once each
    // (a statement of a batch has hundreds).
    part.params.clear();
    QHash<QString, TParameter*> byName;
    byName.reserve(qsizetype(m_params.size()));
    for (TParameter& candidate : m_params)
        byName.insert(bareName(candidate.Name).toCaseFolded(), &candidate);
    for (const QString& name : part.names) {
        TParameter* p = byName.value(name.toCaseFolded());
        if (!p)
            fail(QStringLiteral("the text uses :%1, which is not a parameter of the statement").arg(name));
        part.params.push_back(p);
    }
}

// The position in a result of each declared column, by name without case.
std::vector<int> TStatement::columnSources(const QStringList& resultNames) const
{
    std::vector<int> source(m_columns.size(), -1);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        for (int r = 0; r < resultNames.size(); ++r)
            if (resultNames[r].compare(m_columns[c].name, Qt::CaseInsensitive) == 0) {
                source[c] = r;
                break;
            }
        if (source[c] < 0)
            fail(QStringLiteral("the result has no column %1").arg(m_columns[c].name));
    }
    return source;
}

void TStatement::runKept(PreparedPart& part, const QSqlDatabase& db, bool readsRows)
{
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        fail(QStringLiteral("the embedded database has no SQLite handle"));
    if (part.kept && part.kept->Handle() != handle) {
        part.kept.reset();
        part.bound.clear();
    }
    if (!part.kept)
        part.kept = std::make_unique<SqliteStatement>(handle, part.sql, Name);
    SqliteStatement& st = *part.kept;
    // Ends the execution however it ends, so the statement holds no lock until the next.
    struct ResetKept {
        SqliteStatement& statement;
        ~ResetKept() { statement.Reset(); }
    } reset {st};

    // The statement holds its bound values from one execution to the next: only a value that
    // differs (in type, NULL or value) is bound again. A failure drops the statement with its
    // record of bindings (run's ReleaseOnFailure).
    if (part.bound.size() != part.params.size())
        part.bound.assign(part.params.size(), std::nullopt);
    for (size_t i = 0; i < part.params.size(); ++i) {
        QVariant value = bindable(*part.params[i], DatabaseBackend::Embedded);
        if (part.bound[i] && sameBinding(*part.bound[i], value))
            continue;
        st.Bind(int(i), value);
        part.bound[i] = std::move(value);
    }
    bool row = st.Step();
    if (!readsRows)
        return;
    QStringList names;
    for (int c = 0; c < st.ColumnCount(); ++c)
        names << st.ColumnName(c);
    const std::vector<int> source = columnSources(names);
    for (; row; row = st.Step()) {
        m_rows.AppendSqliteRow(st, source);
        checkDateTimes(m_rows.Count() - 1);
    }
}

void TStatement::runOnServer(PreparedPart& part, const QSqlDatabase& db, bool readsRows)
{
    part.query = std::make_unique<QSqlQuery>(db);
    part.query->setForwardOnly(true);
    if (!part.query->prepare(part.sql))
        fail(errorText(part.query->lastError()));
    QSqlQuery& q = *part.query;
    applyQueryTimeout(q, DatabaseBackend::SqlServer, CommandTimeout);
    bool anyOutput = false;
    for (size_t i = 0; i < part.params.size(); ++i) {
        const TParameter& p = *part.params[i];
        const bool out = p.Output;
        q.bindValue(int(i), bindable(p, DatabaseBackend::SqlServer), out ? QSql::InOut : QSql::In);
        anyOutput = anyOutput || out;
    }
    if (!q.exec())
        fail(errorText(q.lastError()));
    if (anyOutput)
        for (size_t i = 0; i < part.params.size(); ++i)
            if (part.params[i]->Output)
                part.params[i]->Value = q.boundValue(int(i));
    if (!readsRows) {
        drainResults(q);
        return;
    }

    while (!q.isSelect() && q.nextResult()) { }
    if (q.lastError().isValid())
        fail(errorText(q.lastError()));
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int r = 0; r < rec.count(); ++r)
        names << rec.fieldName(r);
    const std::vector<int> source = columnSources(names);
    std::vector<QVariant> row(m_columns.size());
    while (q.next()) {
        for (size_t c = 0; c < m_columns.size(); ++c)
            row[c] = q.value(source[c]);
        m_rows.AppendRow(row);
        checkDateTimes(m_rows.Count() - 1);
    }
    if (q.lastError().isValid())
        fail(errorText(q.lastError()));
    drainResults(q);
}

// Every result of the execution is consumed: a server runs a batch or procedure only as far as
// its results are read, and an error of a later statement arrives with the result it ends.
void TStatement::drainResults(QSqlQuery& q) const
{
    while (q.nextResult()) { }
    if (q.lastError().isValid())
        fail(errorText(q.lastError()));
}
