/*
 * Shows a modal dialog that lets the operator pick the printer and copy count for a receipt job,
 * writing the choice back into the job on OK; it returns false on Cancel and true at once, job
 * untouched, when there is no display.
 */
#include "app/ReceiptPrintChoice.h"
#include "components/OperatorEcho.h"
#include "printing/CupsPrinting.h"
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

bool ReceiptPrintChoice::Execute(ReceiptPrintJob& job)
{
    if (DisplaylessRun())
        return true;
    QDialog dialog(m_owner);
    dialog.setWindowTitle(job.title);
    auto* form = new QFormLayout(&dialog);
    auto* printers = new QComboBox(&dialog);
    printers->addItems(CupsPrinterNames());
    // A printer named by the template but unknown to CUPS is added to the list, so the template's
    // choice stays selectable.
    if (printers->findText(job.printer) < 0)
        printers->addItem(job.printer);
    printers->setCurrentText(job.printer);
    auto* copies = new QSpinBox(&dialog);
    // The spin box clamps the template's copy count into 1 to 99, e.g. 0 shows as 1 and 150 as 99.
    copies->setRange(1, 99);
    copies->setValue(job.copies);
    form->addRow(QStringLiteral("Printer"), printers);
    form->addRow(QStringLiteral("Copies"), copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Any close other than OK, including the window's close button, counts as Cancel and leaves
    // the job unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    job.printer = printers->currentText();
    job.copies = copies->value();
    return true;
}
