/*
 * Keeps result rows as fixed-size cells in blocks of about kBlockBytes, and copies text and blob
 * bytes into separate byte blocks, so appending never moves what is already stored. appendCells
 * and keepBytes hand out room in those blocks, the two Append methods fill one row, and the
 * readers turn a cell into a value only when asked. Text also caches each column's last decoded
 * string. Clear must run with the column count before any row is appended.
 */
#include "data/ResultRows.h"
#include <algorithm>
#include <cstring>

void ResultRows::Clear(size_t columns)
{
    // Example: with 10 columns and a 16-byte Cell (8 + 4 + 1 bytes padded to 8-byte alignment),
    // 16384 / 160 gives 102 rows a block; a very wide row still gets one row a block.
    const size_t rowsPerBlock = std::max<size_t>(1, kBlockBytes / (std::max<size_t>(columns, 1) * sizeof(Cell)));
    // Old cell blocks are reused only when they hold the same number of cells, else appendCells
    // would index past their end.
    if (rowsPerBlock * columns != m_rowsPerBlock * m_columns)
        m_cellBlocks.clear();  // blocks of another size
    m_columns = columns;
    m_rowsPerBlock = rowsPerBlock;
    m_count = 0;
    // Byte blocks are all kept and refilled from the first one.
    m_byteBlock = 0;
    m_byteUsed = 0;
    m_driverValues.clear();
    // The cache is reset because the offsets it remembers now point at bytes that will be
    // overwritten.
    m_decoded.assign(columns, Decoded());
}

ResultRows::Cell* ResultRows::appendCells()
{
    // A new block is made only when the count reaches the end of the last one, so the list grows
    // by at most one block here.
    const size_t block = m_count / m_rowsPerBlock;
    if (block == m_cellBlocks.size())
        m_cellBlocks.push_back(std::make_unique_for_overwrite<Cell[]>(m_rowsPerBlock * m_columns));
    return m_cellBlocks[block].get() + (m_count % m_rowsPerBlock) * m_columns;
}

int64_t ResultRows::keepBytes(QByteArrayView bytes)
{
    const size_t size = size_t(bytes.size());
    // The next block that has room, else a new one (of the text's size if it is the larger).
    while (m_byteBlock < m_byteBlocks.size() && m_byteUsed + size > m_byteBlocks[m_byteBlock].size) {
        ++m_byteBlock;
        m_byteUsed = 0;
    }
    if (m_byteBlock == m_byteBlocks.size()) {
        const size_t blockSize = std::max(kBlockBytes, size);
        m_byteBlocks.push_back({std::make_unique_for_overwrite<char[]>(blockSize), blockSize});
        m_byteUsed = 0;
    }
    if (size > 0)
        std::memcpy(m_byteBlocks[m_byteBlock].data.get() + m_byteUsed, bytes.data(), size);
    // Example: offset 100 in block 2 gives 0x0000000200000064. The block index sits in the upper
    // half, so every word is non-negative, which the -1 for bytes without an address relies on.
    const int64_t word = int64_t(m_byteBlock) << 32 | int64_t(m_byteUsed);
    m_byteUsed += size;
    return word;
}

void ResultRows::AppendSqliteRow(const SqliteStatement& statement, const std::vector<int>& source)
{
    Cell* row = appendCells();
    for (size_t c = 0; c < m_columns; ++c) {
        const SqliteCell read = statement.Cell(source[c]);
        Cell& cell = row[c];
        cell.type = uint8_t(read.type);
        cell.size = 0;
        switch (read.type) {
        case SqliteCell::Null: cell.word = 0; break;
        case SqliteCell::Integer: cell.word = read.integer; break;
        case SqliteCell::Float: std::memcpy(&cell.word, &read.real, sizeof read.real); break;
        case SqliteCell::Text:
        case SqliteCell::Blob:
            // Bytes without an address (an empty blob) stay so: they read as a null QByteArray.
            cell.word = read.bytes.data() ? keepBytes(read.bytes) : -1;
            cell.size = uint32_t(read.bytes.size());
            break;
        }
    }
    ++m_count;
}

void ResultRows::AppendRow(const std::vector<QVariant>& values)
{
    Cell* row = appendCells();
    for (size_t c = 0; c < m_columns; ++c) {
        row[c] = Cell {int64_t(m_driverValues.size()), 0, kDriverValue};
        m_driverValues.push_back(values[c]);
    }
    ++m_count;
}

SqliteCell ResultRows::Sqlite(size_t row, size_t column) const
{
    const Cell& cell = at(row, column);
    SqliteCell read;
    // A default SqliteCell is returned as the Null cell the header promises.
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
            read.bytes = QByteArrayView(bytesAt(cell.word), qsizetype(cell.size));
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
    // A hit needs equal bytes, so a text repeated on later rows returns the same shared QString
    // without decoding again. A -1 word (no address) never hits.
    if (last.word >= 0 && cell.word >= 0 && last.size == cell.size &&
        (cell.size == 0 || std::memcmp(bytesAt(last.word), bytes.data(), cell.size) == 0))
        return last.text;
    last = {cell.word, cell.size, QString::fromUtf8(bytes)};
    return last.text;
}
