#pragma once
// What a receipt template reads: named datasets, each the current row of something its owner
// keeps (a query standing on a row, a row copied into a ReceiptRecord). The report reads a
// row only when it prepares a receipt; it never opens, closes or moves anything.
#include "printing/core/ReceiptTemplate.h"
#include <QHash>
#include <QString>
#include <functional>
#include <utility>

// One field of a dataset's current row as text: field name (case-insensitive) -> text.
// Throws a TessalyError naming the field when the row has no such field.
using ReceiptFieldReader = std::function<QString(const QString& field)>;

struct ReceiptDataset {
    QString UserName;  // the name templates use: [UserName."Field"]
    ReceiptFieldReader FieldText;  // reads the current row

    ReceiptDataset() = default;
    ReceiptDataset(QString userName, ReceiptFieldReader fieldText)
        : UserName(std::move(userName)), FieldText(std::move(fieldText))
    {
    }
    // Any row source with FieldByName(name).AsString() (a query, for one), read at the row it
    // stands on when the receipt is prepared. It must outlive the report's use of it.
    template<class Rows>
    ReceiptDataset(QString userName, const Rows* rows)
        : UserName(std::move(userName)),
          FieldText([rows](const QString& field) { return rows->FieldByName(field).AsString(); })
    {
    }
};

// One row held as field texts, names case-insensitive: a row copied out of a store, or a
// row made by hand.
class ReceiptRecord {
public:
    void SetField(const QString& name, const QString& text);
    void Clear() { m_fields.clear(); }
    bool HasField(const QString& name) const;
    // Throws ReceiptError "receipt row has no field '<name>'".
    QString FieldText(const QString& name) const;
    // A reader of this record; the record must outlive it.
    ReceiptFieldReader Reader() const;

private:
    QHash<QString, QString> m_fields;  // lower-case name -> text
};
