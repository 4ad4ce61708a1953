/*
 * Stores a row's fields under lower-case names, so lookups ignore case, and setting a name again
 * in any case replaces its text.
 */
#include "printing/core/ReceiptDataset.h"

void ReceiptRecord::SetField(const QString& name, const QString& text)
{
    m_fields.insert(name.toLower(), text);
}

bool ReceiptRecord::HasField(const QString& name) const
{
    return m_fields.contains(name.toLower());
}

QString ReceiptRecord::FieldText(const QString& name) const
{
    const auto it = m_fields.constFind(name.toLower());
    if (it == m_fields.constEnd())
        throw ReceiptError(QStringLiteral("receipt row has no field '%1'").arg(name));
    return it.value();
}

ReceiptFieldReader ReceiptRecord::Reader() const
{
    // Captures the record itself, so each call reads the fields the record holds at that moment.
    return [this](const QString& field) { return FieldText(field); };
}
