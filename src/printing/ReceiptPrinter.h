#pragma once
// One prepared receipt as one print job, with Qt Gui and the printing system (CUPS) only.
//
// Output goes to the template's printer (the system's default printer when it names none),
// or into PDF files when the template's printer is "PDF:<folder>" or the environment variable
// TESSALY_PRINT_PDF_DIR names a folder (the variable wins over the template). Each receipt
// becomes one file "<NNNNNN>-<title>.pdf" in that folder, where NNNNNN is one more than the
// highest number already there, so the files sort in printing order. Relative folders lie
// in the state folder (Paths::StateFolder(): the program folder in a build); a missing folder
// is created.
//
// A receipt for a printer is laid out as a PDF document in memory and handed to the printing
// system as one job, with the template's copies and page size as job options.
#include "printing/core/ReceiptTemplate.h"

class ReceiptPrintDialog;

// Where a receipt went: a PDF file, or a job of a printer.
struct ReceiptJob {
    QString pdfFile;  // the file written, for PDF output
    QString printer;  // the printer's name, for a print job
    int jobId = 0;  // the printing system's job id
};

// Prints `html` with the page, copies, direction and dialog options of `options`; `title`
// names the job and the PDF file. When the template asks for a print dialog and `dialog` is
// given, it is shown before a receipt goes to a printer; without one the receipt prints as
// the template says. Returns once the job is handed to the printing system.
// Throws ReceiptError (naming the printer or the file) when no printing system answers, the
// printer is unknown, the dialog is cancelled (nothing was printed) or the output cannot be
// written.
ReceiptJob PrintReceipt(
    const ReceiptTemplate& options, const QString& html, const QString& title, ReceiptPrintDialog* dialog = nullptr);

// The absolute PDF folder in force for a template; empty when it prints to a printer.
QString ReceiptPdfFolder(const ReceiptTemplate& options);
