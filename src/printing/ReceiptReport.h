#pragma once
// The report component of receipt printing: it holds a receipt template (ReceiptTemplate.h
// describes the file format), the datasets the template may read (ReceiptDataset.h), and the
// one prepared receipt. Use: add the datasets, LoadFromFile, then for each row PrepareReport
// and Print.
#include "printing/ReceiptPrinter.h"
#include "printing/core/ReceiptDataset.h"
#include "printing/core/ReceiptTemplate.h"
#include <vector>

class ReceiptPrintDialog;

class ReceiptReport {
public:
    // The dataset must outlive the report's use of it.
    void AddDataset(const ReceiptDataset* dataset);
    // The dialog shown before printing when the template asks for one (ReceiptPrintDialog.h);
    // none (the default): print without asking. It must outlive the report's use of it.
    void SetPrintDialog(ReceiptPrintDialog* dialog) { m_dialog = dialog; }

    // Clears the report, then loads the template file. A missing file leaves the report
    // empty and returns false. A file that exists but cannot be read, breaks the template
    // format or names a dataset the report does not have throws ReceiptError.
    bool LoadFromFile(const QString& fileName);
    // Clears the report, then loads the template from its text (`fileName` names it in
    // errors). Throws ReceiptError as LoadFromFile does for a file that exists.
    void LoadFromText(const QString& text, const QString& fileName);
    // Empties the report and drops the prepared receipt.
    void Clear();
    bool IsEmpty() const { return !m_loaded; }
    const ReceiptTemplate& Template() const { return m_template; }
    QString FileName() const { return m_fileName; }

    // Fills the template from the datasets' current rows, discarding the receipt prepared
    // before. Returns false (and prepares nothing) for an empty report. A field that a
    // dataset does not have throws what its reader throws (ReceiptRecord: ReceiptError).
    bool PrepareReport();
    bool Prepared() const { return m_prepared; }
    QString PreparedHtml() const { return m_preparedHtml; }
    QString PreparedTitle() const { return m_preparedTitle; }

    // Prints the prepared receipt as one print job (ReceiptPrinter.h). Throws ReceiptError
    // when nothing is prepared or the job cannot be made.
    ReceiptJob Print();

private:
    QString fieldText(const QString& dataset, const QString& field) const;

    std::vector<const ReceiptDataset*> m_datasets;
    ReceiptPrintDialog* m_dialog = nullptr;
    ReceiptTemplate m_template;
    QString m_fileName;
    bool m_loaded = false;
    bool m_prepared = false;
    QString m_preparedHtml;
    QString m_preparedTitle;
};
