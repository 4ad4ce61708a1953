#include "printing/ReceiptPrinter.h"
#include "printing/CupsPrinting.h"
#include "printing/ReceiptPdf.h"
#include "printing/ReceiptPrintDialog.h"
#include "util/Paths.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
// A PDF folder given without a full path lies in the state folder (the program folder in a build).
QString underStateFolder(const QString& folder)
{
    const QString f = QDir::fromNativeSeparators(folder);
    return QDir::cleanPath(QDir::isAbsolutePath(f) ? f : Paths::StateFolder() + f);
}

// The part of a PDF file name that comes from the job's title.
QString fileNamePart(const QString& title)
{
    QString out;
    for (const QChar c : title) {
        if (out.size() >= 60)
            break;
        out += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("receipt") : out;
}

// The next free "<NNNNNN>-<title>.pdf" of a folder; creates the folder when missing.
QString nextPdfFile(const QString& folder, const QString& title)
{
    if (!QDir().mkpath(folder))
        throw ReceiptError(QStringLiteral("cannot create the receipt PDF folder %1").arg(folder));
    static const QRegularExpression numbered(
        QStringLiteral("^(\\d{6})-.*\\.pdf$"), QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& f : files) {
        const QRegularExpressionMatch m = numbered.match(f.fileName());
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    return QStringLiteral("%1/%2-%3.pdf")
        .arg(folder)
        .arg(highest + 1, 6, 10, QLatin1Char('0'))
        .arg(fileNamePart(title));
}

// A PDF file holds every copy as pages of its own.
ReceiptJob printToPdf(const ReceiptTemplate& t, const QString& folder, const QString& html, const QString& title)
{
    const QString file = nextPdfFile(folder, title);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReceiptError(QStringLiteral("cannot start the receipt print job on %1: %2").arg(file, out.errorString()));
    try {
        WriteReceiptPdf(out, t, html, title, t.copies, file);
    } catch (const ReceiptError&) {
        out.remove();  // half a receipt is no receipt, and must not take a number
        throw;
    }
    out.close();
    if (out.error() != QFileDevice::NoError || QFileInfo(file).size() <= 0)
        throw ReceiptError(QStringLiteral("the receipt PDF %1 was not written: %2").arg(file, out.errorString()));
    ReceiptJob job;
    job.pdfFile = file;
    return job;
}

// A printer gets the receipt once, with the copies as a job option.
ReceiptJob printToPrinter(
    const ReceiptTemplate& t, const QString& html, const QString& title, ReceiptPrintDialog* dialog)
{
    ReceiptPrintJob request {title, ResolveCupsPrinter(t.printerName), t.copies};
    if (t.showDialog && dialog) {
        if (!dialog->Execute(request))
            throw ReceiptCancelled(QStringLiteral("receipt %1 was not printed: the print dialog was cancelled").arg(title));
        request.copies = std::clamp(request.copies, 1, 99);
    }
    const QString target = QStringLiteral("printer '%1'").arg(request.printer);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    WriteReceiptPdf(buffer, t, html, title, 1, target);
    buffer.close();

    ReceiptJob job;
    job.printer = request.printer;
    job.jobId = SubmitCupsPdf(request.printer, pdf, title, request.copies, t.pageSizeMm);
    return job;
}
}

QString ReceiptPdfFolder(const ReceiptTemplate& options)
{
    const QString env = qEnvironmentVariable("TESSALY_PRINT_PDF_DIR").trimmed();
    if (!env.isEmpty())
        return underStateFolder(env);
    if (!options.pdfFolder.isEmpty())
        return underStateFolder(options.pdfFolder);
    return QString();
}

ReceiptJob PrintReceipt(
    const ReceiptTemplate& options, const QString& html, const QString& title, ReceiptPrintDialog* dialog)
{
    const QString folder = ReceiptPdfFolder(options);
    if (!folder.isEmpty())
        return printToPdf(options, folder, html, title);
    return printToPrinter(options, html, title, dialog);
}
