#pragma once
// The receipt pass's output through the report: the template file loaded afresh each pass,
// and each receipt row filled into the template as dataset "FrxReport" and printed as one job.
// The window prints through it in its own process; tessaly-service through tessaly-receipt.
#include "printing/ReceiptReport.h"
#include "printing/core/ReceiptDataset.h"
#include "receipts/ReceiptOutput.h"
#include <memory>

class ReportReceiptOutput : public ReceiptOutput {
public:
    bool Load(const QString& templatePath) override;
    // Loads the template from its text (`fileName` names it in errors); throws as Load does.
    void LoadText(const QString& text, const QString& fileName);
    bool Print(const ReceiptRow& row) override;

    // The report of the current pass (null before the first Load).
    const ReceiptReport* Report() const { return m_report.get(); }
    // Shown before printing when a template asks for a dialog; none prints without asking.
    void SetPrintDialog(ReceiptPrintDialog* dialog) { m_dialog = dialog; }

private:
    void newReport();

    ReceiptRecord m_row;
    ReceiptDataset m_dataset {kReceiptDataset, m_row.Reader()};
    std::unique_ptr<ReceiptReport> m_report;
    ReceiptPrintDialog* m_dialog = nullptr;
};
