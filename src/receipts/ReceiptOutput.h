#pragma once
// Where the receipt pass prints: a receipt template loaded from its file, and one print job
// per receipt row. The report library implements it in the window's own process
// (ReportReceiptOutput); tessaly-service prints through tessaly-receipt (HelperReceiptOutput),
// one receipt at a time beside the work cycle (ReceiptRun).
#include "data/SmsRows.h"
#include "receipts/ReceiptRun.h"
#include <QString>

// The dataset through which a receipt template reads the receipt row.
inline const QString kReceiptDataset = QStringLiteral("FrxReport");

class ReceiptOutput {
public:
    virtual ~ReceiptOutput() = default;
    // Loads the template afresh; false when the file does not exist. Throws for a template
    // that cannot be read or used.
    virtual bool Load(const QString& templatePath) = 0;
    // Prints one receipt, filled from the row, as one print job. Returns false when the
    // operator cancelled its print dialog (nothing printed); throws when it cannot print.
    virtual bool Print(const ReceiptRow& row) = 0;
    // The run through which the receipt pass prints beside the work cycle, for an output that
    // prints in another program; null for one that prints at once (Print).
    virtual ReceiptRun* BesideCycle() { return nullptr; }
};
