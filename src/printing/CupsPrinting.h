#pragma once
// The printing system (CUPS, through libcups) as receipt printing needs it: find a printer,
// hand it a PDF document as one job. The server is the one libcups is configured for
// (CUPS_SERVER, client.conf; the local server by default). A printer name may carry an
// instance ("Kitchen/receipts"), whose saved options apply to its jobs.
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

// How long connecting to the printing system and waiting for each of its answers may take
// before the receipt fails (30 s; a value <= 0 restores that).
void SetCupsTimeout(double seconds);

// The name of the printer a receipt goes to: `printer` itself when the printing system has
// it, the default destination's name when `printer` is empty. Throws ReceiptError naming the
// printer when no printing system answers, the printer is unknown or there is no default.
QString ResolveCupsPrinter(const QString& printer);

// Sends `pdf` to `printer` (empty: the default destination) as one job named `title`, with
// `copies` copies on paper of `pageSizeMm`: the printer's own size of those measures when it
// has one, a custom size otherwise. Returns the job's id. Throws ReceiptError naming the
// printer when no printing system answers, the printer is unknown or refuses the job.
int SubmitCupsPdf(const QString& printer, const QByteArray& pdf, const QString& title, int copies, QSizeF pageSizeMm);

// The printers the printing system offers, by name (instances as "name/instance"), and the
// default one; empty when there is none or no printing system answers. For print dialogs.
QStringList CupsPrinterNames();
QString CupsDefaultPrinter();
