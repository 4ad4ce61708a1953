#pragma once
// The report component of receipt printing: it holds a receipt template (ReceiptTemplate.h
// describes the file format), the datasets the template may read, and the one prepared
// receipt. Use: add the datasets, LoadFromFile, then for each row PrepareReport and Print.
#include "printing/ReceiptTemplate.h"
#include <vector>

class TStatement;

// Exposes a statement to templates under a name. The report only reads the statement's
// current row: it never opens, closes or moves it. Field values are the fields' texts;
// numbers are never turned into currency.
struct ReceiptDataset {
    QString UserName;
    const TStatement* DataSet = nullptr;
};

class ReceiptReport {
public:
    // The dataset must outlive the report's use of it.
    void AddDataset(const ReceiptDataset* dataset);

    // Clears the report, then loads the template file. A missing file leaves the report
    // empty and returns false. A file that exists but cannot be read, breaks the template
    // format or names a dataset the report does not have throws ReceiptError.
    bool LoadFromFile(const QString& fileName);
    // Empties the report and drops the prepared receipt.
    void Clear();
    bool IsEmpty() const { return !m_loaded; }
    const ReceiptTemplate& Template() const { return m_template; }
    QString FileName() const { return m_fileName; }

    // Fills the template from the datasets' current rows, discarding the receipt prepared
    // before. Returns false (and prepares nothing) for an empty report. Throws
    // DatabaseError for a field that the dataset does not have.
    bool PrepareReport();
    bool Prepared() const { return m_prepared; }
    QString PreparedHtml() const { return m_preparedHtml; }
    QString PreparedTitle() const { return m_preparedTitle; }

    // Prints the prepared receipt as one print job (ReceiptPrinter.h). Throws ReceiptError
    // when nothing is prepared or the job cannot be made.
    void Print();

private:
    QString fieldText(const QString& dataset, const QString& field) const;

    std::vector<const ReceiptDataset*> m_datasets;
    ReceiptTemplate m_template;
    QString m_fileName;
    bool m_loaded = false;
    bool m_prepared = false;
    QString m_preparedHtml;
    QString m_preparedTitle;
};
