#include "printing/ReceiptPrinter.h"
#include "util/ProgramFolder.h"
#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <algorithm>
#include <QTextDocument>
#include <QTextOption>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>

namespace {
QString underProgramFolder(const QString& folder)
{
    const QString f = QDir::fromNativeSeparators(folder);
    return QDir::cleanPath(QDir::isAbsolutePath(f) ? f : ProgramFolder() + f);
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
    static const QRegularExpression numbered(QStringLiteral("^(\\d{6})-.*\\.pdf$"), QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& f : files) {
        const QRegularExpressionMatch m = numbered.match(f.fileName());
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    return QStringLiteral("%1/%2-%3.pdf").arg(folder).arg(highest + 1, 6, 10, QLatin1Char('0')).arg(fileNamePart(title));
}

void setUpPage(QPrinter& printer, const ReceiptTemplate& t, const QString& title)
{
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Tessaly"));
    printer.setFullPage(false);
    // A printer that has no such paper keeps its own; a PDF always takes it.
    printer.setPageSize(QPageSize(t.pageSizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(t.marginMm, t.marginMm, t.marginMm, t.marginMm), QPageLayout::Millimeter);
    printer.setCopyCount(t.copies);
}

QTextCursor cellContents(const QTextTableCell& cell)
{
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c;
}

// Rich-text layout keeps a table's columns left to right whatever its "dir": in a
// right-to-left receipt the columns are swapped end for end, so the first column written
// stands on the right. Tables with cells that span columns stay as written.
void mirrorTable(QTextTable* table)
{
    const int rows = table->rows();
    const int columns = table->columns();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (table->cellAt(r, c).columnSpan() > 1)
                return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns / 2; ++c) {
            const int m = columns - 1 - c;
            const QTextCharFormat leftFormat = table->cellAt(r, c).format();
            const QTextCharFormat rightFormat = table->cellAt(r, m).format();
            const QTextDocumentFragment left = cellContents(table->cellAt(r, c)).selection();
            const QTextDocumentFragment right = cellContents(table->cellAt(r, m)).selection();
            // The later cell first, so that the earlier one's position still holds.
            cellContents(table->cellAt(r, m)).insertFragment(left);
            cellContents(table->cellAt(r, c)).insertFragment(right);
            table->cellAt(r, c).setFormat(rightFormat);
            table->cellAt(r, m).setFormat(leftFormat);
        }
    }
    QTextTableFormat format = table->format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    std::reverse(widths.begin(), widths.end());
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
}

void mirrorTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        mirrorTables(child);
        if (auto* table = qobject_cast<QTextTable*>(child))
            mirrorTable(table);
    }
}

void render(QPrinter& printer, const ReceiptTemplate& t, const QString& html, const QString& target)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReceiptError(QStringLiteral("cannot start the receipt print job on %1").arg(target));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(t.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    doc.setDefaultTextOption(option);
    doc.setHtml(html);
    if (t.rightToLeft)
        mirrorTables(doc.rootFrame());
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    doc.setPageSize(page);

    const int pages = doc.pageCount();
    const int passes = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    bool first = true;
    for (int copy = 0; copy < passes; ++copy) {
        for (int p = 0; p < pages; ++p) {
            if (!first && !printer.newPage())
                throw ReceiptError(QStringLiteral("cannot start a new receipt page on %1").arg(target));
            first = false;
            painter.save();
            painter.translate(0, -p * page.height());
            doc.drawContents(&painter, QRectF(0, p * page.height(), page.width(), page.height()));
            painter.restore();
        }
    }
    if (!painter.end())
        throw ReceiptError(QStringLiteral("cannot finish the receipt print job on %1").arg(target));
}

void printToPdf(const ReceiptTemplate& t, const QString& folder, const QString& html, const QString& title)
{
    const QString file = nextPdfFile(folder, title);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    setUpPage(printer, t, title);
    render(printer, t, html, file);
    if (QFileInfo(file).size() <= 0)
        throw ReceiptError(QStringLiteral("the receipt PDF %1 was not written").arg(file));
}

void printToPrinter(const ReceiptTemplate& t, const QString& html, const QString& title)
{
    const QPrinterInfo info = t.printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                      : QPrinterInfo::printerInfo(t.printerName);
    if (info.isNull())
        throw ReceiptError(t.printerName.isEmpty()
                               ? QStringLiteral("no default printer is installed for receipts")
                               : QStringLiteral("receipt printer '%1' is not installed").arg(t.printerName));
    QPrinter printer(info, QPrinter::HighResolution);
    setUpPage(printer, t, title);
    if (t.showDialog) {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            throw ReceiptError(QStringLiteral("receipt %1 was not printed: the print dialog was cancelled").arg(title));
    }
    render(printer, t, html, QStringLiteral("printer '%1'").arg(info.printerName()));
}
}

QString ReceiptPdfFolder(const ReceiptTemplate& options)
{
    const QString env = qEnvironmentVariable("TESSALY_PRINT_PDF_DIR").trimmed();
    if (!env.isEmpty())
        return underProgramFolder(env);
    if (!options.pdfFolder.isEmpty())
        return underProgramFolder(options.pdfFolder);
    return QString();
}

void PrintReceipt(const ReceiptTemplate& options, const QString& html, const QString& title)
{
    const QString folder = ReceiptPdfFolder(options);
    if (!folder.isEmpty())
        printToPdf(options, folder, html, title);
    else
        printToPrinter(options, html, title);
}
