#pragma once
// A prepared receipt laid out as a PDF document with Qt Gui alone: its HTML in a
// QTextDocument, on pages of the template's size and margins, in the template's direction.
#include "printing/core/ReceiptTemplate.h"
#include <QIODevice>

// Writes the receipt into `out`, open for writing: `copies` times the whole receipt, one
// after the other, a receipt longer than a page going on to further pages. `title` is the
// document's title; `target` names the output in errors. Throws ReceiptError.
void WriteReceiptPdf(QIODevice& out, const ReceiptTemplate& options, const QString& html, const QString& title,
    int copies, const QString& target);
