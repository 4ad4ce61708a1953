/*
 * Each load builds a fresh report tied to the one dataset and the print dialog. Each print copies
 * the row's fields into the record that dataset reads, then prepares and prints the report.
 */
#include "printing/ReportReceiptOutput.h"
#include "util/GatewayFigures.h"

void ReportReceiptOutput::newReport()
{
    m_report = std::make_unique<ReceiptReport>();
    m_report->AddDataset(&m_dataset);
    m_report->SetPrintDialog(m_dialog);
}

bool ReportReceiptOutput::Load(const QString& templatePath)
{
    newReport();
    return m_report->LoadFromFile(templatePath);
}

void ReportReceiptOutput::LoadText(const QString& text, const QString& fileName)
{
    newReport();
    m_report->LoadFromText(text, fileName);
}

bool ReportReceiptOutput::Print(const ReceiptRow& row)
{
    m_row.Clear();
    for (const auto& [name, text] : row.Fields)
        m_row.SetField(name, text);
    try {
        m_report->PrepareReport();
        m_report->Print();
    } catch (const ReceiptCancelled&) {
        return false;
    } catch (...) {
        Figures().CountReceiptFailure();
        throw;
    }
    return true;
}
