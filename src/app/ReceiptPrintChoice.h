#pragma once
// The window's print dialog for receipt templates that ask for one: the printer (the CUPS
// queues) and the number of copies, OK or Cancel. On a run without a display nobody can
// answer, so the receipt prints as the template says.
#include "printing/ReceiptPrintDialog.h"

class QWidget;

class ReceiptPrintChoice : public ReceiptPrintDialog {
public:
    explicit ReceiptPrintChoice(QWidget* owner) : m_owner(owner) { }
    bool Execute(ReceiptPrintJob& job) override;

private:
    QWidget* m_owner;
};
