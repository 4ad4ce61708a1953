// The receipt template format: header keys, defaults, errors, and the filling of field references.
#include "printing/core/ReceiptTemplate.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
struct HeaderCase {
    const char* name;
    const char* header;
    // Runs the checks for one key on the parsed template.
    std::function<void(const ReceiptTemplate&)> check;
};
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptTemplateHeader : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(ReceiptTemplateHeader, SetsItsOption)
{
    // Header, blank line, then body; the body keeps its text after the blank line, trailing
    // newline included.
    const ReceiptTemplate t = ParseReceiptTemplate(QString::fromUtf8(GetParam().header) + "\n\n<p>x</p>\n", "test");
    GetParam().check(t);
    EXPECT_EQ(t.body, "<p>x</p>\n");
}

INSTANTIATE_TEST_SUITE_P(Keys, ReceiptTemplateHeader,
    ::testing::Values(HeaderCase {"defaults", "# only a comment",
                          [](const ReceiptTemplate& t) {
                              // Defaults: no printer and no folder, one copy, an 80 x 120 mm page
                              // with 3 mm margins, no dialog, right to left, and a fixed title.
                              EXPECT_TRUE(t.printerName.isEmpty());
                              EXPECT_TRUE(t.pdfFolder.isEmpty());
                              EXPECT_EQ(t.copies, 1);
                              EXPECT_EQ(t.pageSizeMm, QSizeF(80, 120));
                              EXPECT_EQ(t.marginMm, 3);
                              EXPECT_FALSE(t.showDialog);
                              EXPECT_TRUE(t.rightToLeft);
                              EXPECT_EQ(t.title, "BoofeFish");
                          }},
        HeaderCase {"printer name", "Printer:  Kitchen Printer ",
            [](const ReceiptTemplate& t) {
                // The value is trimmed at both ends, but the inner space is kept.
                EXPECT_EQ(t.printerName, "Kitchen Printer");
                EXPECT_TRUE(t.pdfFolder.isEmpty());
            }},
        HeaderCase {
            "empty printer", "Printer:", [](const ReceiptTemplate& t) { EXPECT_TRUE(t.printerName.isEmpty()); }},
        HeaderCase {"pdf folder", "printer: pdf: /var/receipts",
            [](const ReceiptTemplate& t) {
                EXPECT_EQ(t.pdfFolder, "/var/receipts");
                EXPECT_TRUE(t.printerName.isEmpty());
            }},
        HeaderCase {"copies", "Copies: 3", [](const ReceiptTemplate& t) { EXPECT_EQ(t.copies, 3); }},
        HeaderCase {"page size", "PageSize: 58 x 210.5",
            [](const ReceiptTemplate& t) { EXPECT_EQ(t.pageSizeMm, QSizeF(58, 210.5)); }},
        HeaderCase {"margins", "Margins: 0", [](const ReceiptTemplate& t) { EXPECT_EQ(t.marginMm, 0); }},
        HeaderCase {"dialog", "ShowDialog: yes", [](const ReceiptTemplate& t) { EXPECT_TRUE(t.showDialog); }},
        HeaderCase {"left to right", "Direction: LTR", [](const ReceiptTemplate& t) { EXPECT_FALSE(t.rightToLeft); }},
        HeaderCase {
            "title and crlf", "Title: Fish [FrxReport.\"fish_id\"]\r\nCopies: 2\r", [](const ReceiptTemplate& t) {
                // CRLF and a lone CR at the end are both accepted; the title keeps its field
                // reference unfilled, yet its dataset is counted in DatasetNames.
                EXPECT_EQ(t.title, "Fish [FrxReport.\"fish_id\"]");
                EXPECT_EQ(t.copies, 2);
                EXPECT_EQ(t.DatasetNames(), QStringList {"FrxReport"});
            }}));

struct BadCase {
    const char* name;
    const char* text;
    // Part of the expected error text.
    const char* expected;  // part of the error text
};
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptTemplateRefused : public ::testing::TestWithParam<BadCase> { };

TEST_P(ReceiptTemplateRefused, IsRefusedWithItsReason)
{
    try {
        // The source name is passed so that each error can say which file it is about.
        ParseReceiptTemplate(QString::fromUtf8(GetParam().text), "pRep/x.fr3");
        FAIL() << "accepted";
    } catch (const ReceiptError& e) {
        EXPECT_TRUE(e.text().contains(GetParam().expected)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("pRep/x.fr3")) << e.text().toStdString();
    }
}

// A missing or blank body, an unknown key or a line without a colon (its line number given), an
// XML file, zero or non-numeric copies, a page size with one figure or a height of 5 mm, "PDF:"
// without a folder, and bad ShowDialog or Direction values are all refused.
INSTANTIATE_TEST_SUITE_P(Errors, ReceiptTemplateRefused,
    ::testing::Values(BadCase {"empty file", "", "no body"}, BadCase {"header only", "Copies: 1\n", "no body"},
        BadCase {"blank body", "Copies: 1\n\n  \n", "no body"},
        BadCase {"unknown key", "Colour: red\n\n<p/>", "line 1: unknown key 'Colour'"},
        BadCase {"no colon", "# c\nxml version\n\n<p/>", "line 2"},
        BadCase {"foreign format", "<?xml version=\"1.0\"?>\n<TfrxReport/>\n", "line 1"},
        BadCase {"zero copies", "Copies: 0\n\n<p/>", "copies"},
        BadCase {"copies not a number", "Copies: two\n\n<p/>", "copies"},
        BadCase {"page size one figure", "PageSize: 80\n\n<p/>", "page size"},
        BadCase {"page size too small", "PageSize: 80 x 5\n\n<p/>", "page size"},
        BadCase {"pdf without folder", "Printer: PDF:\n\n<p/>", "folder"},
        BadCase {"dialog maybe", "ShowDialog: maybe\n\n<p/>", "ShowDialog"},
        BadCase {"direction", "Direction: up\n\n<p/>", "direction"}));

TEST(ReceiptFields, AreReplacedEscapedAndOtherTextIsKept)
{
    QStringList asked;
    // Records each dataset and field asked for, and returns markup for Family and "7" for any
    // other field.
    const ReceiptFieldLookup lookup = [&](const QString& d, const QString& f) {
        asked << d + "." + f;
        return f == "Family" ? QStringLiteral("<b>Ali & \"Co\"</b>") : QStringLiteral("7");
    };
    // Only the quoted form is filled, even with spaces around the dot; a bare [Date], the unquoted
    // [x.y] and [FrxReport.Family] stay as text.
    const QString text = "<p>[FrxReport.\"Family\"] [ FrxReport . \"fish_id\" ] [Date] [x.y] [FrxReport.Family]</p>";
    // With true, the value is HTML-escaped: <, >, & and double quotes.
    EXPECT_EQ(FillReceiptFields(text, lookup, true),
        "<p>&lt;b&gt;Ali &amp; &quot;Co&quot;&lt;/b&gt; 7 [Date] [x.y] [FrxReport.Family]</p>");
    // The lookup is called only for the two quoted references, in their text order.
    EXPECT_EQ(asked, (QStringList {"FrxReport.Family", "FrxReport.fish_id"}));
    // With false, the value goes in raw.
    EXPECT_EQ(FillReceiptFields("F-[FrxReport.\"Family\"]", lookup, false), "F-<b>Ali & \"Co\"</b>");
}

TEST(ReceiptTemplateFile, ShippedTemplateParsesAndReadsOnlyReceiptFields)
{
    // The template shipped in the source tree, found through the source-dir macro.
    QFile f(QStringLiteral(TESSALY_SOURCE_DIR "/resources/pRep/BoofeFish.fr3"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ReceiptTemplate t = ParseReceiptTemplate(QString::fromUtf8(f.readAll()), f.fileName());
    // The shipped template reads no dataset but FrxReport.
    EXPECT_EQ(t.DatasetNames(), QStringList {"FrxReport"});
    EXPECT_TRUE(t.rightToLeft);
    EXPECT_FALSE(t.showDialog);
    EXPECT_TRUE(t.pdfFolder.isEmpty());
    // Each field the receipt shows must appear in the quoted form that FillReceiptFields replaces.
    for (const char* field : {"fish_id", "Name", "Family", "ClassName", "fishdate_shamsi", "rooz"})
        EXPECT_TRUE(t.body.contains(QStringLiteral("[FrxReport.\"%1\"]").arg(field))) << field;
}
}
