#pragma once
// A receipt template file as the report loads it, in two steps that need Qt Core only: read
// the file's text, then parse it and check the datasets it reads. The report (ReceiptReport)
// and the service's receipt output (HelperReceiptOutput) both load through here.
#include "printing/core/ReceiptTemplate.h"
#include <optional>

// The file's text; nullopt when the file does not exist. Throws ReceiptError naming the file
// when it exists but cannot be read.
std::optional<QString> ReadReceiptTemplateFile(const QString& fileName);

// The template of `text` (the contents of `fileName`). Throws ReceiptError when it breaks the
// template format or reads a dataset that is not among `datasets`.
ReceiptTemplate CheckReceiptTemplate(const QString& text, const QString& fileName, const QStringList& datasets);
