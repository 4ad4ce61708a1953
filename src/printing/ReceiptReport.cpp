#include "printing/ReceiptReport.h"
#include <QFile>
#include <QFileInfo>

void ReceiptReport::AddDataset(const ReceiptDataset* dataset)
{
    m_datasets.push_back(dataset);
}

void ReceiptReport::Clear()
{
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
    if (!QFileInfo::exists(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReceiptError(QStringLiteral("cannot read receipt template %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ReceiptError(QStringLiteral("cannot read receipt template %1: %2").arg(fileName, file.errorString()));
    ReceiptTemplate t = ParseReceiptTemplate(QString::fromUtf8(bytes), fileName);
    for (const QString& name : t.DatasetNames()) {
        bool known = false;
        for (const ReceiptDataset* d : m_datasets)
            known = known || d->UserName == name;
        if (!known)
            throw ReceiptError(QStringLiteral("receipt template %1 reads dataset '%2', which the report does not have")
                                   .arg(fileName, name));
    }
    m_template = std::move(t);
    m_fileName = fileName;
    m_loaded = true;
    return true;
}

QString ReceiptReport::fieldText(const QString& dataset, const QString& field) const
{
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
    m_prepared = false;
    m_preparedHtml.clear();
    m_preparedTitle.clear();
    if (!m_loaded)
        return false;
    const ReceiptFieldLookup lookup = [this](const QString& d, const QString& f) { return fieldText(d, f); };
    const QString html = FillReceiptFields(m_template.body, lookup, true);
    const QString title = FillReceiptFields(m_template.title, lookup, false);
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
