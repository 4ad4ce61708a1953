/*
 * Holds a loaded template, the datasets it reads and one prepared receipt. Loading clears the
 * report and checks the template against the names of the datasets added so far, so datasets must
 * be added first. PrepareReport fills the body and title from the datasets' current rows through
 * fieldText. Print hands the prepared HTML and title, with the template and the dialog, to
 * PrintReceipt.
 */
#include "printing/ReceiptReport.h"
#include "printing/core/ReceiptTemplateFile.h"

void ReceiptReport::AddDataset(const ReceiptDataset* dataset)
{
    // Only the pointer is kept; the report does not own the dataset.
    m_datasets.push_back(dataset);
}

void ReceiptReport::Clear()
{
    // The datasets and the dialog survive Clear; only the template and the prepared receipt go.
    m_template = ReceiptTemplate();
    m_fileName.clear();
    m_loaded = false;
    m_prepared = false;
    m_preparedHtml.clear();
    m_preparedTitle.clear();
}

bool ReceiptReport::LoadFromFile(const QString& fileName)
{
    Clear();
    const std::optional<QString> text = ReadReceiptTemplateFile(fileName);
    if (!text)
        return false;
    LoadFromText(*text, fileName);
    return true;
}

void ReceiptReport::LoadFromText(const QString& text, const QString& fileName)
{
    Clear();
    QStringList names;
    for (const ReceiptDataset* d : m_datasets)
        names.append(d->UserName);
    m_template = CheckReceiptTemplate(text, fileName, names);
    m_fileName = fileName;
    m_loaded = true;
}

QString ReceiptReport::fieldText(const QString& dataset, const QString& field) const
{
    // When several datasets share a name, the first one added answers.
    for (const ReceiptDataset* d : m_datasets)
        if (d->UserName == dataset) {
            if (!d->FieldText)
                throw ReceiptError(QStringLiteral("receipt dataset '%1' has no row to read").arg(dataset));
            return d->FieldText(field);
        }
    throw ReceiptError(QStringLiteral("receipt dataset '%1' not found").arg(dataset));
}

bool ReceiptReport::PrepareReport()
{
    // The old receipt is dropped first, so a lookup that throws leaves nothing prepared and Print
    // refuses.
    m_prepared = false;
    m_preparedHtml.clear();
    m_preparedTitle.clear();
    if (!m_loaded)
        return false;
    const ReceiptFieldLookup lookup = [this](const QString& d, const QString& f) { return fieldText(d, f); };
    const QString html = FillReceiptFields(m_template.body, lookup, true);
    const QString title = FillReceiptFields(m_template.title, lookup, false);
    // Stored only after both fills have succeeded.
    m_preparedHtml = html;
    m_preparedTitle = title;
    m_prepared = true;
    return true;
}

ReceiptJob ReceiptReport::Print()
{
    if (!m_prepared)
        throw ReceiptError(QStringLiteral("no receipt is prepared for printing (template %1)")
                               .arg(m_fileName.isEmpty() ? QStringLiteral("not loaded") : m_fileName));
    return PrintReceipt(m_template, m_preparedHtml, m_preparedTitle, m_dialog);
}
