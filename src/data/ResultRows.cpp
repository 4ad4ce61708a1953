#include "data/ResultRows.h"
#include <cstring>

void ResultRows::Clear(size_t columns)
{
    m_columns = columns;
    m_count = 0;
    m_cells.clear();
    m_bytes.clear();
    m_driverValues.clear();
    m_decoded.assign(columns, Decoded());
}

void ResultRows::AppendSqliteRow(const SqliteStatement& statement, const std::vector<int>& source)
{
    m_cells.resize(m_cells.size() + m_columns);
    Cell* row = m_cells.data() + m_count * m_columns;
    for (size_t c = 0; c < m_columns; ++c) {
        const SqliteCell read = statement.Cell(source[c]);
        Cell& cell = row[c];
        cell.type = uint8_t(read.type);
        switch (read.type) {
        case SqliteCell::Null: break;
        case SqliteCell::Integer: cell.word = read.integer; break;
        case SqliteCell::Float: std::memcpy(&cell.word, &read.real, sizeof read.real); break;
        case SqliteCell::Text:
        case SqliteCell::Blob:
            // Bytes without an address (an empty blob) stay so: they read as a null QByteArray.
            cell.word = read.bytes.data() ? int64_t(m_bytes.size()) : -1;
            cell.size = uint32_t(read.bytes.size());
            m_bytes.insert(m_bytes.end(), read.bytes.begin(), read.bytes.end());
            break;
        }
    }
    ++m_count;
}

void ResultRows::AppendRow(const std::vector<QVariant>& values)
{
    for (size_t c = 0; c < m_columns; ++c) {
        Cell cell;
        cell.type = kDriverValue;
        cell.word = int64_t(m_driverValues.size());
        m_driverValues.push_back(values[c]);
        m_cells.push_back(cell);
    }
    ++m_count;
}

SqliteCell ResultRows::Sqlite(size_t row, size_t column) const
{
    const Cell& cell = at(row, column);
    SqliteCell read;
    if (cell.type == kDriverValue)
        return read;
    read.type = SqliteCell::Type(cell.type);
    switch (read.type) {
    case SqliteCell::Null: break;
    case SqliteCell::Integer: read.integer = cell.word; break;
    case SqliteCell::Float: std::memcpy(&read.real, &cell.word, sizeof read.real); break;
    case SqliteCell::Text:
    case SqliteCell::Blob:
        if (cell.word >= 0)  // an empty text has an address all the same (it reads as an empty, not a null, text)
            read.bytes = QByteArrayView(m_bytes.empty() ? "" : m_bytes.data() + cell.word, qsizetype(cell.size));
        break;
    }
    return read;
}

bool ResultRows::FromDriver(size_t row, size_t column) const
{
    return at(row, column).type == kDriverValue;
}

QVariant ResultRows::Value(size_t row, size_t column) const
{
    const Cell& cell = at(row, column);
    if (cell.type == kDriverValue)
        return m_driverValues[size_t(cell.word)];
    return Sqlite(row, column).Value();
}

QString ResultRows::Text(size_t row, size_t column) const
{
    const Cell& cell = at(row, column);
    Decoded& last = m_decoded[column];
    const QByteArrayView bytes = Sqlite(row, column).bytes;
    if (last.word >= 0 && cell.word >= 0 && last.size == cell.size &&
        (cell.size == 0 || std::memcmp(m_bytes.data() + last.word, bytes.data(), cell.size) == 0))
        return last.text;
    last = {cell.word, cell.size, QString::fromUtf8(bytes)};
    return last.text;
}
