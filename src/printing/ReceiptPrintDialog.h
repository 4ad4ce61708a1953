#pragma once
// The print dialog of a receipt template that asks for one ("ShowDialog: yes"). Asking is
// the window's business: it implements this interface and hands it to the report. Without
// one (a program with no display) a receipt prints as the template says, without asking.
#include <QString>

// The job a dialog is shown for; the dialog may change the printer and the copies.
struct ReceiptPrintJob {
    QString title;  // the job's name
    QString printer;  // the printer it goes to (the default printer resolved to its name)
    int copies = 1;
};

class ReceiptPrintDialog {
public:
    virtual ~ReceiptPrintDialog() = default;
    // Shown before the receipt goes to a printer, never for PDF output. Returns false when
    // the operator cancels: the receipt is then not printed.
    virtual bool Execute(ReceiptPrintJob& job) = 0;
};
