/*
 * Reads a template file as UTF-8, then checks that it parses and reads only the datasets allowed.
 * A missing file gives nullopt instead of an error, while a file that exists but cannot be opened
 * or read throws.
 */
#include "printing/core/ReceiptTemplateFile.h"
#include <QFile>
#include <QFileInfo>

std::optional<QString> ReadReceiptTemplateFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReceiptError(QStringLiteral("cannot read receipt template %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ReceiptError(QStringLiteral("cannot read receipt template %1: %2").arg(fileName, file.errorString()));
    return QString::fromUtf8(bytes);
}

ReceiptTemplate CheckReceiptTemplate(const QString& text, const QString& fileName, const QStringList& datasets)
{
    ReceiptTemplate t = ParseReceiptTemplate(text, fileName);
    // The names are compared with case: a template that reads "frxreport" fails against
    // "FrxReport".
    for (const QString& name : t.DatasetNames())
        if (!datasets.contains(name))
            throw ReceiptError(QStringLiteral("receipt template %1 reads dataset '%2', which the report does not have")
                                   .arg(fileName, name));
    return t;
}
