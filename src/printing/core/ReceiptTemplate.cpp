/*
 * Parses receipt template text into a ReceiptTemplate and fills in its field references.
 * ParseReceiptTemplate walks the header line by line and passes each "Key: value" to applyHeader,
 * which checks and stores the value or throws through bad with the source and line number. The
 * first blank line ends the header, and everything after it is the body. One regular expression,
 * built once, finds field references both for DatasetNames and for FillReceiptFields, so both
 * agree on what a reference is.
 */
#include "printing/core/ReceiptTemplate.h"
#include <QRegularExpression>
#include <QSet>

namespace {
const QRegularExpression& fieldReference()
{
    // Group 1 is the dataset name, an identifier; group 2 is the field name, without quotes, line
    // breaks or ']'. Spaces are allowed around each part: [ FrxReport . "Family" ] matches with
    // FrxReport and Family.
    static const QRegularExpression re(
        QStringLiteral(R"re(\[\s*([A-Za-z_][A-Za-z0-9_]*)\s*\.\s*"([^"\r\n\]]+)"\s*\])re"));
    return re;
}

[[noreturn]] void bad(const QString& source, int line, const QString& what)
{
    throw ReceiptError(QStringLiteral("receipt template %1, line %2: %3").arg(source).arg(line).arg(what));
}

bool parseYesNo(const QString& value, bool* ok)
{
    // Compared in lower case, so "Yes" and "TRUE" both count; any other text sets *ok to false.
    const QString v = value.toLower();
    *ok = true;
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
        return false;
    *ok = false;
    return false;
}

void applyHeader(ReceiptTemplate& t, const QString& key, const QString& value, const QString& source, int line)
{
    const QString k = key.toLower();
    bool ok = false;
    if (k == QLatin1String("printer")) {
        // The prefix is matched in any case: "pdf: out" gives the folder "out". The printer and
        // the PDF folder exclude each other, so a later Printer line replaces an earlier one.
        if (value.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive)) {
            t.pdfFolder = value.mid(4).trimmed();
            if (t.pdfFolder.isEmpty())
                bad(source, line, QStringLiteral("PDF output needs a folder: \"PDF:<folder>\""));
            t.printerName.clear();
        } else {
            t.printerName = value;
            t.pdfFolder.clear();
        }
    } else if (k == QLatin1String("copies")) {
        // toInt needs the whole value to be a number, so "2x" fails like "0" or "100".
        t.copies = value.toInt(&ok);
        if (!ok || t.copies < 1 || t.copies > 99)
            bad(source, line, QStringLiteral("copies must be 1 to 99, not '%1'").arg(value));
    } else if (k == QLatin1String("pagesize")) {
        // "80 X 120" becomes "80 x 120", splits into "80 " and " 120", and gives 80 by 120. A
        // value with no 'x', or with two, leaves okW false and is rejected.
        const QStringList parts = value.toLower().split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const double w = parts.size() == 2 ? parts[0].trimmed().toDouble(&okW) : 0;
        const double h = parts.size() == 2 ? parts[1].trimmed().toDouble(&okH) : 0;
        if (!okW || !okH || w < 20 || h < 20 || w > 1000 || h > 1000)
            bad(source, line,
                QStringLiteral("page size must be \"<width> x <height>\" in mm (20 to 1000), not '%1'").arg(value));
        t.pageSizeMm = QSizeF(w, h);
    } else if (k == QLatin1String("margins")) {
        t.marginMm = value.toDouble(&ok);
        if (!ok || t.marginMm < 0 || t.marginMm > 50)
            bad(source, line, QStringLiteral("margins must be 0 to 50 mm, not '%1'").arg(value));
    } else if (k == QLatin1String("showdialog")) {
        t.showDialog = parseYesNo(value, &ok);
        if (!ok)
            bad(source, line, QStringLiteral("ShowDialog must be yes or no, not '%1'").arg(value));
    } else if (k == QLatin1String("direction")) {
        const QString v = value.toLower();
        if (v != QLatin1String("rtl") && v != QLatin1String("ltr"))
            bad(source, line, QStringLiteral("direction must be rtl or ltr, not '%1'").arg(value));
        t.rightToLeft = v == QLatin1String("rtl");
    } else if (k == QLatin1String("title")) {
        if (value.isEmpty())
            bad(source, line, QStringLiteral("the title is empty"));
        t.title = value;
    } else {
        // Any key not listed above is an error, so a misspelt key stops the load instead of being
        // ignored.
        bad(source, line, QStringLiteral("unknown key '%1'").arg(key));
    }
}
}

QStringList ReceiptTemplate::DatasetNames() const
{
    QStringList names;
    // Scans the title and then the body; each name is kept once, in the order it is first met.
    for (const QString* text : {&title, &body}) {
        auto it = fieldReference().globalMatch(*text);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

ReceiptTemplate ParseReceiptTemplate(const QString& text, const QString& source)
{
    ReceiptTemplate t;
    QString rest = text;
    if (rest.startsWith(QChar(0xFEFF)))
        rest.remove(0, 1);
    // A header line never starts with '<': such a first line is the start of an XML document.
    if (rest.left(rest.indexOf(QLatin1Char('\n'))).trimmed().startsWith(QLatin1Char('<')))
        throw ReceiptError(QStringLiteral("receipt template %1, line 1: an XML file (a report designer's own "
                                          "format?), not a receipt template of this program")
                               .arg(source));
    int line = 0;
    int pos = 0;
    bool bodyFound = false;
    // "<=" lets a text that ends in '\n' run one more time on the empty rest. For "Copies: 2\n"
    // that final empty line is the last line, so no body is found and the parse throws.
    while (pos <= rest.size()) {
        int end = rest.indexOf(QLatin1Char('\n'), pos);
        const bool lastLine = end < 0;
        if (lastLine)
            end = int(rest.size());
        QString l = rest.mid(pos, end - pos);
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        ++line;
        pos = end + 1;
        // A line that holds only whitespace also separates the header from the body; if it is the
        // first line, there is no header at all.
        if (l.trimmed().isEmpty()) {
            bodyFound = !lastLine;
            break;
        }
        // Only a '#' in the very first column marks a comment; an indented one goes through the
        // colon check.
        if (l.startsWith(QLatin1Char('#')))
            continue;
        const int colon = int(l.indexOf(QLatin1Char(':')));
        // colon -1 means there is no colon, and 0 means the key is empty; both are rejected.
        if (colon <= 0)
            bad(source, line, QStringLiteral("a header line is \"Key: value\", not '%1'").arg(l.left(60)));
        applyHeader(t, l.left(colon).trimmed(), l.mid(colon + 1).trimmed(), source, line);
        // A last header line with no newline after it ends the loop with no body, and the check
        // below then throws.
        if (lastLine)
            break;
    }
    if (bodyFound)
        t.body = rest.mid(pos);
    // A body that is empty or only whitespace is an error, whether or not the separator was found.
    if (t.body.trimmed().isEmpty())
        throw ReceiptError(
            QStringLiteral("receipt template %1 has no body (the HTML after the first empty line)").arg(source));
    return t;
}

QString FillReceiptFields(const QString& text, const ReceiptFieldLookup& lookup, bool htmlEscape)
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = fieldReference().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between references is copied unchanged. For `Hi [D."N"]!` with N = "A&B" and
        // escaping on, the result is "Hi A&amp;B!".
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Whatever the lookup throws, such as an unknown field, passes up to the caller unchanged.
        const QString value = lookup(m.captured(1), m.captured(2));
        out += htmlEscape ? value.toHtmlEscaped() : value;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}
