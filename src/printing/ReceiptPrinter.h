#pragma once
// One prepared receipt as one print job, through Qt's printing support.
//
// Output goes to the template's printer (the system's default printer when it names none),
// or into PDF files when the template's printer is "PDF:<folder>" or the environment variable
// TESSALY_PRINT_PDF_DIR names a folder (the variable wins over the template). Each receipt
// becomes one file "<NNNNNN>-<title>.pdf" in that folder, where NNNNNN is one more than the
// highest number already there, so the files sort in printing order. Relative folders lie
// under the program folder; a missing folder is created.
#include "printing/ReceiptTemplate.h"

// Prints `html` with the page, copies, direction and dialog options of `options`; `title`
// names the job and the PDF file. Returns once the job is handed to the printing system.
// Throws ReceiptError when the printer is unknown, the dialog is cancelled (nothing was
// printed) or the output cannot be written.
void PrintReceipt(const ReceiptTemplate& options, const QString& html, const QString& title);

// The absolute PDF folder in force for a template; empty when it prints to a printer.
QString ReceiptPdfFolder(const ReceiptTemplate& options);
