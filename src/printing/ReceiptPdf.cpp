/*
 * Lays a receipt's HTML out as a PDF with QPdfWriter and QTextDocument. WriteReceiptPdf takes the
 * page size and margins from the template and sizes the document to the printable area. For
 * right-to-left templates it first mirrors every table's columns. It then draws each page of the
 * document once per copy, shifting the painter so that each page's slice lands at the top of its
 * sheet.
 */
#include "printing/ReceiptPdf.h"
#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <QTextTable>
#include <algorithm>

namespace {
// Print quality, as a printer's high resolution.
constexpr int kDotsPerInch = 1200;

// Selects a cell's whole content, so it can be copied out or replaced by inserting a fragment.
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
    // Every cell is checked before anything moves, so a table with a spanning cell is left wholly
    // as written, never half mirrored.
    const int rows = table->rows();
    const int columns = table->columns();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (table->cellAt(r, c).columnSpan() > 1)
                return;
    for (int r = 0; r < rows; ++r) {
        // Only columns / 2 pairs are swapped: with 5 columns, 0↔4 and 1↔3 swap and column 2 stays
        // put.
        for (int c = 0; c < columns / 2; ++c) {
            const int m = columns - 1 - c;
            // Formats and contents are captured before either cell is overwritten, and the formats
            // are swapped along with the text.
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
    // The width constraints follow the swapped columns: widths of [20%, 80%] become [80%, 20%].
    std::reverse(widths.begin(), widths.end());
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
}

void mirrorTables(QTextFrame* frame)
{
    // Depth first: tables nested in a table's cells are mirrored before the outer table's cells
    // are moved.
    for (QTextFrame* child : frame->childFrames()) {
        mirrorTables(child);
        if (auto* table = qobject_cast<QTextTable*>(child))
            mirrorTable(table);
    }
}
}

void WriteReceiptPdf(QIODevice& out, const ReceiptTemplate& t, const QString& html, const QString& title, int copies,
    const QString& target)
{
    QPdfWriter writer(&out);
    // The resolution sets the pixel unit that the page rectangle and the layout below are measured
    // in.
    writer.setResolution(kDotsPerInch);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tessaly"));
    // ExactMatch keeps the template's own measures instead of snapping to a nearby standard size.
    const QPageLayout layout(QPageSize(t.pageSizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(t.marginMm, t.marginMm, t.marginMm, t.marginMm), QPageLayout::Millimeter);
    // Fails, for example, when the margins leave no room on the page.
    if (!writer.setPageLayout(layout))
        throw ReceiptError(QStringLiteral("the receipt page layout (%1 x %2 mm, margins %3 mm) does not fit for %4")
                               .arg(t.pageSizeMm.width())
                               .arg(t.pageSizeMm.height())
                               .arg(t.marginMm)
                               .arg(target));

    QPainter painter;
    if (!painter.begin(&writer))
        throw ReceiptError(QStringLiteral("cannot start the receipt print job on %1").arg(target));

    QTextDocument doc;
    // Measuring against the writer lays fonts out at its 1200 dpi, not at screen resolution.
    doc.documentLayout()->setPaintDevice(&writer);
    // The page margins already frame the content, so the document adds none of its own.
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(t.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    doc.setDefaultTextOption(option);
    doc.setHtml(html);
    if (t.rightToLeft)
        mirrorTables(doc.rootFrame());
    // The paint rectangle in writer pixels: an 80 mm page with 4 mm margins is 72 mm wide, about
    // 3402 px.
    const QSizeF page = writer.pageLayout().paintRectPixels(writer.resolution()).size();
    doc.setPageSize(page);

    const int pages = doc.pageCount();
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = 0; p < pages; ++p) {
            // The writer starts with one page open, so a new page is begun before every page
            // except the very first. Copies follow one another without a gap.
            if (!first && !writer.newPage())
                throw ReceiptError(QStringLiteral("cannot start a new receipt page on %1").arg(target));
            first = false;
            painter.save();
            // The painter is shifted up by p page heights and clipped to page p's rectangle: with
            // a height of 5000, page 2 draws y 10000 to 15000 at 0.
            painter.translate(0, -p * page.height());
            doc.drawContents(&painter, QRectF(0, p * page.height(), page.width(), page.height()));
            painter.restore();
        }
    }
    // Ending the painter finishes the PDF; a failure here leaves the output incomplete.
    if (!painter.end())
        throw ReceiptError(QStringLiteral("cannot finish the receipt print job on %1").arg(target));
}
