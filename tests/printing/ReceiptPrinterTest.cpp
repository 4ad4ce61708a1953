// One receipt as one print job: PDF files, their names and numbering, page options, direction,
// and a printing system that is not there.
#include "printing/ReceiptPrinter.h"
#include "CupsTestServer.h"
#include "PdfTools.h"
#include "printing/CupsPrinting.h"
#include "util/ProgramFolder.h"
#include <QFile>
#include <QTemporaryDir>

namespace {
// Points the program folder at a temporary directory and gives the template the relative PDF
// folder "receipts", so each print here writes a PDF file under that directory instead of sending
// a CUPS job.
class ReceiptPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable overrides the template's folder (see
        // EnvironmentFolderWinsAndAbsoluteFoldersStay), so a leftover value would move every file.
        qunsetenv("TESSALY_PRINT_PDF_DIR");
        // Relative PDF folders resolve against this folder, as the first test's check of
        // ReceiptPdfFolder shows.
        SetProgramFolder(dir.path());
        options.pdfFolder = QStringLiteral("receipts");
    }
    // Resets the folder so later tests do not resolve paths into this deleted temporary directory.
    void TearDown() override { SetProgramFolder(QString()); }
    QString Folder() const { return dir.path() + QStringLiteral("/receipts"); }

    QTemporaryDir dir;
    ReceiptTemplate options;
};

TEST_F(ReceiptPrinterTest, EachJobIsTheNextNumberedFileOfARelativeFolder)
{
    EXPECT_EQ(ReceiptPdfFolder(options), Folder());
    // Numbering goes on after what is there; other files do not count.
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // Only 000007-old.pdf has the numbered PDF shape; the .txt file numbered 99 and the unnumbered
    // readme.pdf are ignored, so the next number is 8.
    for (const char* name : {"000007-old.pdf", "000099-notes.txt", "readme.pdf"}) {
        QFile f(Folder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The space and the slash of the title become underscores in the file name, giving
    // 000008-Fish_12_a.pdf; the hyphen in the next title is kept.
    PrintReceipt(options, "<p>FIRST</p>", "Fish 12/a");
    PrintReceipt(options, "<p>SECOND</p>", "Fish-13");
    EXPECT_TRUE(QFile::exists(Folder() + "/000008-Fish_12_a.pdf"));
    EXPECT_TRUE(QFile::exists(Folder() + "/000009-Fish-13.pdf"));
    EXPECT_TRUE(PdfText(Folder() + "/000008-Fish_12_a.pdf").contains("FIRST"));
    // The PDF title keeps the title as given, unlike the file name.
    EXPECT_EQ(PdfInfo(Folder() + "/000009-Fish-13.pdf", "Title"), "Fish-13");
}

TEST_F(ReceiptPrinterTest, EnvironmentFolderWinsAndAbsoluteFoldersStay)
{
    // The environment folder wins over the template's relative "receipts".
    qputenv("TESSALY_PRINT_PDF_DIR", (dir.path() + "/env").toUtf8());
    EXPECT_EQ(ReceiptPdfFolder(options), dir.path() + "/env");
    // With no template folder and a printer that does not exist, the receipt still succeeds as a
    // file, so the printer name is not checked when the variable is set.
    options.pdfFolder.clear();
    options.printerName = QStringLiteral("Tessaly No Such Printer");
    PrintReceipt(options, "<p>x</p>", "R");
    EXPECT_EQ(Pdfs(dir.path() + "/env").size(), 1);
    qunsetenv("TESSALY_PRINT_PDF_DIR");
    // Once the variable is cleared and the template names no folder, the folder is empty and
    // printing goes to a printer.
    EXPECT_TRUE(ReceiptPdfFolder(options).isEmpty());
}

TEST_F(ReceiptPrinterTest, CopiesAndLongReceiptsBecomePagesOfOneFile)
{
    // For files, three copies become three pages of one PDF, whereas a CUPS job gets one document
    // and a copies attribute.
    options.copies = 3;
    options.pageSizeMm = QSizeF(80, 40);
    PrintReceipt(options, "<p>short</p>", "copies");
    QString tall;
    // Forty paragraphs cannot fit on a 40 mm page, so the receipt has to run over more than one
    // page.
    for (int i = 0; i < 40; ++i)
        tall += QStringLiteral("<p>line %1</p>").arg(i);
    options.copies = 1;
    PrintReceipt(options, tall, "tall");
    // The first job's file is numbered first, so pdfs[0] is the copies receipt and pdfs[1] the
    // tall one.
    const QStringList pdfs = Pdfs(Folder());
    ASSERT_EQ(pdfs.size(), 2);
    EXPECT_EQ(PdfInfo(pdfs[0], "Pages"), "3");
    EXPECT_GT(PdfInfo(pdfs[1], "Pages").toInt(), 1);
    const QString text = PdfText(pdfs[1]);
    // Both the first line and the last line are present, so no text was lost at the page breaks.
    EXPECT_TRUE(text.contains("line 0") && text.contains("line 39"));
}

// Right to left, the first column of a table stands on the right; left to right, on the left.
struct DirectionCase {
    const char* name;
    bool rightToLeft;
    // Expected placement of the first column: on the right when true.
    bool firstOnRight;
};
void PrintTo(const DirectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptTableDirection : public ReceiptPrinterTest, public ::testing::WithParamInterface<DirectionCase> { };

TEST_P(ReceiptTableDirection, PlacesTheFirstColumn)
{
    options.rightToLeft = GetParam().rightToLeft;
    // The first column is 30% wide and bold, so its cell differs from the others in both width and
    // weight.
    PrintReceipt(options,
        "<table width=\"100%\"><tr><td width=\"30%\"><b>FIRST</b></td><td>SECOND</td><td>THIRD</td></tr>"
        "<tr><td>ONE</td><td>TWO</td><td>THREE</td></tr></table>",
        "table");
    const QString pdf = Pdfs(Folder()).value(0);
    // Each value is the left edge of the word on the page; the non-negative checks below make sure
    // all three were placed before their order is compared.
    const double first = PdfWordLeft(pdf, "FIRST"), second = PdfWordLeft(pdf, "SECOND"),
                 third = PdfWordLeft(pdf, "THIRD");
    const double one = PdfWordLeft(pdf, "ONE"), three = PdfWordLeft(pdf, "THREE");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(third, 0);
    // Right to left, the order reverses in both rows, so a larger left edge means further right.
    if (GetParam().firstOnRight) {
        EXPECT_GT(first, second);
        EXPECT_GT(second, third);
        EXPECT_GT(one, three);
    } else {
        EXPECT_LT(first, second);
        EXPECT_LT(second, third);
        EXPECT_LT(one, three);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, ReceiptTableDirection,
    ::testing::Values(DirectionCase {"rtl", true, true}, DirectionCase {"ltr", false, false}));

// No printing system answers (no cupsd runs on that port or socket): an error that names the
// printer and where the printing system was asked, not a silent job.
struct UnreachableCase {
    const char* name;
    const char* printer;
    // The socket is a path in the temporary folder that no server creates.
    bool socket;  // a local socket instead of a TCP port
    const char* expected;  // part of the error text
};
void PrintTo(const UnreachableCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptPrinterUnreachable : public ReceiptPrinterTest, public ::testing::WithParamInterface<UnreachableCase> { };

TEST_P(ReceiptPrinterUnreachable, IsAnErrorNamingThePrinter)
{
    // Either a socket path that does not exist or a local port that nothing listens on.
    const QString server = GetParam().socket ? dir.path() + QStringLiteral("/no-cupsd.sock")
                                             : QStringLiteral("127.0.0.1:%1").arg(UnusedLocalPort());
    CupsServerScope scope(server);
    // No PDF folder, so the receipt has to go through CUPS.
    options.pdfFolder.clear();
    options.printerName = QString::fromUtf8(GetParam().printer);
    // showDialog is set but no dialog is passed; the error must come without any asking.
    options.showDialog = true;
    try {
        PrintReceipt(options, "<p>x</p>", "R");
        FAIL() << "printed";
    } catch (const ReceiptError& e) {
        EXPECT_TRUE(e.text().contains(GetParam().expected)) << e.text().toStdString();
        // The error names the address that was tried, as given to the scope.
        EXPECT_TRUE(e.text().contains(server)) << e.text().toStdString();
    }
    // Listing printers on an unreachable server gives empty results, not an exception.
    EXPECT_TRUE(CupsPrinterNames().isEmpty());
    EXPECT_TRUE(CupsDefaultPrinter().isEmpty());
    // No PDF was written as a fallback anywhere in the temporary folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

// A printing system that takes the connection and never answers: the receipt fails once the
// wait is over, instead of holding the program.
class ReceiptPrinterSilent : public ReceiptPrinterTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(ReceiptPrinterSilent, EndsTheReceiptWithAnError)
{
    // The listener takes the connection and never replies; a port of 0 would mean it could not
    // bind.
    SilentLocalServer silent;
    ASSERT_GT(silent.Port(), 0);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(silent.Port());
    CupsServerScope scope(server);
    // A half-second limit keeps the test short; it is set back to 0 at the end, as the other tests
    // run with it.
    SetCupsTimeout(0.5);
    options.pdfFolder.clear();
    options.printerName = QString::fromUtf8(GetParam());
    try {
        PrintReceipt(options, "<p>x</p>", "R");
        // ADD_FAILURE and not FAIL, because FAIL returns at once and would skip the reset of the
        // timeout below.
        ADD_FAILURE() << "printed";
    } catch (const ReceiptError& e) {
        // The empty parameter means the default printer, whose error reads differently from that
        // of a named queue.
        EXPECT_TRUE(e.text().contains(options.printerName.isEmpty() ? QStringLiteral("no default printer")
                                                                    : "receipt printer '" + options.printerName + "'"))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(server)) << e.text().toStdString();
    }
    SetCupsTimeout(0);
}

// One named queue and the empty name, which stands for the default destination.
INSTANTIATE_TEST_SUITE_P(Printers, ReceiptPrinterSilent, ::testing::Values("Kitchen", ""));

// The port cases are matched up to the colon, since the port differs on each run; the socket case
// checks only the printer part.
INSTANTIATE_TEST_SUITE_P(Servers, ReceiptPrinterUnreachable,
    ::testing::Values(
        UnreachableCase {"named printer, no server on the port", "Tessaly No Such Printer", false,
            "receipt printer 'Tessaly No Such Printer' cannot be reached: no printing system (CUPS) answers at 127.0.0.1:"},
        UnreachableCase {"default printer, no server on the port", "", false,
            "no default printer for receipts: no printing system (CUPS) answers"},
        UnreachableCase {
            "named printer, no server socket", "Kitchen", true, "receipt printer 'Kitchen' cannot be reached"}));
}
