#pragma once
// The rows an opened statement holds, each cell kept as the database gave it: from SQLite an
// integer, a double or the bytes of a text or blob (copied into the result's byte blocks), from
// SQL Server the driver's value. A cell becomes a value only when it is read, so the columns a
// caller never reads cost no conversion. The cells and the bytes are kept in blocks that never
// move, so a growing result neither copies what it holds nor touches its memory twice; cleared,
// the rows keep their blocks for the next execution of the statement.
#include "data/SqliteStatement.h"
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

class ResultRows {
public:
    // Forgets the rows; each row then holds `columns` cells.
    void Clear(size_t columns);
    size_t Count() const { return m_count; }

    // Appends the current row of a stepped statement: cell c is column source[c] of the result.
    void AppendSqliteRow(const SqliteStatement& statement, const std::vector<int>& source);
    // Appends a row of values as a driver gave them.
    void AppendRow(const std::vector<QVariant>& values);

    // The cell as the database gave it: an SQLite cell as SqliteCell::Value reads it, a
    // driver's value as it came.
    QVariant Value(size_t row, size_t column) const;
    // The SQLite cell itself; for a driver's value, a cell of type Null.
    SqliteCell Sqlite(size_t row, size_t column) const;
    // The bytes of an SQLite text cell decoded as SqliteCell::Value decodes them. A column that
    // holds the same text on many rows (a line's number, an account, the text of a group's
    // message) gives one shared copy.
    QString Text(size_t row, size_t column) const;
    bool FromDriver(size_t row, size_t column) const;

private:
    struct Cell {
        int64_t word = 0;  // the integer, the double's bits, the bytes' offset or the driver value's index
        uint32_t size = 0;  // of the bytes
        uint8_t type = SqliteCell::Null;  // a SqliteCell::Type, or kDriverValue
    };
    static constexpr uint8_t kDriverValue = 0xFF;
    static constexpr size_t kBlockBytes = 16 * 1024;
    const Cell& at(size_t row, size_t column) const
    {
        return m_cellBlocks[row / m_rowsPerBlock][(row % m_rowsPerBlock) * m_columns + column];
    }
    Cell* appendCells();  // the cells of a new last row
    int64_t keepBytes(QByteArrayView bytes);  // where the copy is: block in the high half, offset in the low
    const char* bytesAt(int64_t word) const { return m_byteBlocks[size_t(word >> 32)].data.get() + (word & 0xFFFFFFFF); }

    size_t m_columns = 0;
    size_t m_count = 0;
    size_t m_rowsPerBlock = 1;
    std::vector<std::unique_ptr<Cell[]>> m_cellBlocks;
    struct ByteBlock {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    std::vector<ByteBlock> m_byteBlocks;  // a text longer than a block has one of its own
    size_t m_byteBlock = 0;  // the block being filled
    size_t m_byteUsed = 0;  // in it
    std::vector<QVariant> m_driverValues;
    // The text each column decoded last, and where its bytes are.
    struct Decoded {
        int64_t word = -1;
        uint32_t size = 0;
        QString text;
    };
    mutable std::vector<Decoded> m_decoded;
};
