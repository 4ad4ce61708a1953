#pragma once
// The receipt template: a small text format of our own for one printed receipt.
//
// A template file is UTF-8 text in two parts, separated by the first empty line:
//
//   1. A header of "Key: value" lines (keys case-insensitive; lines starting with '#' are
//      comments). Every key is optional:
//        Printer:    the printer's name; empty (the default) means the system's default
//                    printer; "PDF:<folder>" writes one PDF file per receipt into <folder>
//                    (a relative folder lies in the state folder: the program
//                    folder in a build).
//        Copies:     copies per receipt, 1 to 99 (default 1).
//        PageSize:   "<width> x <height>" in millimetres (default 80 x 120); a receipt
//                    longer than one page goes on to further pages.
//        Margins:    margin on every side in millimetres (default 3).
//        ShowDialog: "yes" or "no" (default no): whether a print dialog is shown before
//                    a receipt goes to a printer; never shown for PDF output.
//        Direction:  "rtl" or "ltr" (default rtl): the base direction of the text.
//        Title:      the name of the print job and of the PDF file (default "BoofeFish");
//                    it may hold field references like the body.
//   2. The body: HTML in the rich-text subset of QTextDocument. A field reference
//      [FrxReport."Family"] (a dataset name, a dot, a field name in double quotes) is replaced
//      by that field of the dataset's current row, HTML-escaped. Any other text, brackets
//      included, stays as written.
//
// A file that exists but breaks these rules (an unknown key, a bad value, no body) is an
// error, so a wrong file is reported instead of printed.
#include "util/Errors.h"
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

// A receipt template could not be read, or a receipt could not be prepared or printed.
class ReceiptError : public TessalyError {
    using TessalyError::TessalyError;
};

// The operator cancelled the print dialog: the receipt was not printed.
class ReceiptCancelled : public ReceiptError {
    using ReceiptError::ReceiptError;
};

struct ReceiptTemplate {
    QString printerName;  // empty: the default printer
    QString pdfFolder;  // non-empty: PDF files go there ("PDF:<folder>")
    int copies = 1;
    QSizeF pageSizeMm = QSizeF(80, 120);
    double marginMm = 3;
    bool showDialog = false;
    bool rightToLeft = true;
    QString title = QStringLiteral("BoofeFish");
    QString body;  // HTML with field references

    // The dataset names that the title and the body refer to, each once.
    QStringList DatasetNames() const;
};

// Reads a template from its text; `source` names it in errors. Throws ReceiptError.
ReceiptTemplate ParseReceiptTemplate(const QString& text, const QString& source);

// Looks up one field: (dataset name, field name) -> the value's text. May throw.
using ReceiptFieldLookup = std::function<QString(const QString& dataset, const QString& field)>;

// `text` with every field reference replaced by its value, HTML-escaped when asked (the body)
// and as it is otherwise (the title).
QString FillReceiptFields(const QString& text, const ReceiptFieldLookup& lookup, bool htmlEscape);
