// Receipts as real print jobs: a cupsd of the test's own on 127.0.0.1 takes the jobs, and the
// test reads back what each printer got (the document, its name, copies and paper).
#include "CupsTestServer.h"
#include "PdfTools.h"
#include "printing/CupsPrinting.h"
#include "printing/ReceiptPrintDialog.h"
#include "printing/ReceiptPrinter.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {
// A print dialog that records what it was shown and answers as the test says.
class FakeDialog : public ReceiptPrintDialog {
public:
    std::function<bool(ReceiptPrintJob&)> answer = [](ReceiptPrintJob&) { return true; };
    QList<ReceiptPrintJob> shown;
    bool Execute(ReceiptPrintJob& job) override
    {
        shown << job;
        return answer(job);
    }
};

class ReceiptCups : public ::testing::Test {
protected:
    // One server for every test in the suite, with the queues Receipts and Kitchen;
    // NoPrinterNameMeansTheDefaultDestination expects Receipts to be its default destination.
    static void SetUpTestSuite() { server = std::make_unique<CupsTestServer>(QStringList {"Receipts", "Kitchen"}); }
    // Stops the shared server after the suite's last test; being static, it outlives each fixture
    // object.
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override
    {
        // A daemon that could not start skips each test and gives its error as the reason, instead
        // of failing the suite.
        if (!server->Running())
            GTEST_SKIP() << server->Error().toStdString();
        // The PDF folder variable takes precedence over the template (see ReceiptPrinterTest), so
        // it is cleared to keep these jobs going to CUPS and not into files.
        qunsetenv("TESSALY_PRINT_PDF_DIR");
        // The scope sends the CUPS calls of this test to the test server's address until TearDown
        // resets it.
        scope = std::make_unique<CupsServerScope>(server->Address());
        // 80 x 40 mm, which the first test reads back as 227 x 113 points: 80 / 25.4 * 72 = 226.8
        // and 40 / 25.4 * 72 = 113.4.
        options.pageSizeMm = QSizeF(80, 40);
        // The server keeps the jobs of earlier tests, so the count here is where NewJobs starts
        // its slice.
        before = server->Jobs().size();
    }
    // Dropping the scope here keeps later code outside this fixture from reaching the test server.
    void TearDown() override { scope.reset(); }

    // The jobs sent by this test.
    QList<int> NewJobs() const { return server->Jobs().mid(before); }
    // A job's document as a file, for poppler.
    QString DocumentFile(int job)
    {
        // One file per job id in this test's own temporary folder, so two jobs of one test do not
        // overwrite each other.
        const QString file = scratch.path() + QStringLiteral("/job-%1.pdf").arg(job);
        QFile f(file);
        // EXPECT and not ASSERT, because a gtest fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(server->JobDocument(job));
        return file;
    }
    // Printing must throw a ReceiptError whose text holds expected, and the server must have taken
    // no job, so the refusal comes before anything is sent.
    void ExpectRefused(const char* expected)
    {
        try {
            // The fixture's dialog is passed, so a test can see afterwards whether it was shown.
            PrintReceipt(options, "<p>x</p>", "R", &dialog);
            // Reached only when PrintReceipt returned without throwing.
            FAIL() << "printed";
        } catch (const ReceiptError& e) {
            EXPECT_TRUE(e.text().contains(expected)) << e.text().toStdString();
        }
        EXPECT_TRUE(NewJobs().isEmpty());
    }

    static std::unique_ptr<CupsTestServer> server;
    std::unique_ptr<CupsServerScope> scope;
    QTemporaryDir scratch;
    ReceiptTemplate options;
    FakeDialog dialog;
    int before = 0;
};
std::unique_ptr<CupsTestServer> ReceiptCups::server;

TEST_F(ReceiptCups, NamedPrinterGetsOneJobWithCopiesAsAnOption)
{
    options.printerName = QStringLiteral("Kitchen");
    options.copies = 3;
    // The right-to-left word checks that non-Latin text survives into the PDF; the third argument
    // becomes both the job name and the PDF title.
    const ReceiptJob job = PrintReceipt(options, QString::fromUtf8("<p>RECEIPT رسید</p>"), "BoofeFish-7");
    EXPECT_EQ(job.printer, "Kitchen");
    // A job sent to a queue writes no PDF file.
    EXPECT_TRUE(job.pdfFile.isEmpty());
    // Exactly one job, the one returned: three copies travel as the copies attribute and not as
    // three jobs.
    ASSERT_EQ(NewJobs(), QList<int> {job.jobId});
    // The last path segment of the printer URI is the queue name.
    EXPECT_EQ(server->JobAttribute(job.jobId, "job-printer-uri").section('/', -1), "Kitchen");
    EXPECT_EQ(server->JobAttribute(job.jobId, "job-name"), "BoofeFish-7");
    EXPECT_EQ(server->JobAttribute(job.jobId, "copies"), "3");
    EXPECT_EQ(server->JobAttribute(job.jobId, "media"), "Custom.80x40mm");  // the queue has no paper list
    EXPECT_EQ(server->JobAttribute(job.jobId, "document-format"), "application/pdf");
    // The document is the receipt once: the printer makes the copies.
    const QString pdf = DocumentFile(job.jobId);
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(PdfInfo(pdf, "Title"), "BoofeFish-7");
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "227 x 113 pts");  // 80 x 40 mm in whole points
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("RECEIPT") && text.contains(QString::fromUtf8("رسید"))) << text.toStdString();
}

TEST_F(ReceiptCups, NoPrinterNameMeansTheDefaultDestination)
{
    // The queue list comes back in alphabetical order, not in the order it was given to the
    // server.
    EXPECT_EQ(CupsDefaultPrinter(), "Receipts");
    EXPECT_EQ(CupsPrinterNames(), (QStringList {"Kitchen", "Receipts"}));
    // No printer name and no dialog, so the job goes to the default destination.
    const ReceiptJob job = PrintReceipt(options, "<p>x</p>", "R");
    EXPECT_EQ(job.printer, "Receipts");
    ASSERT_EQ(NewJobs(), QList<int> {job.jobId});
    EXPECT_EQ(server->JobAttribute(job.jobId, "job-printer-uri").section('/', -1), "Receipts");
}

TEST_F(ReceiptCups, UnknownPrinterIsRefusedByName)
{
    options.printerName = QStringLiteral("Tessaly No Such Printer");
    // A dialog is asked for and given, yet the unknown name is refused before anything is shown.
    options.showDialog = true;
    ExpectRefused("receipt printer 'Tessaly No Such Printer' is not installed");
    EXPECT_TRUE(dialog.shown.isEmpty());  // nothing to ask about
}

// The print dialog: shown only when the template asks for it and a dialog is given.
struct DialogCase {
    const char* name;
    bool showDialog;
    bool withDialog;
    // How many times Execute must have been called.
    int dialogsShown;
};
// Lets gtest name each case by its text in its output.
void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptCupsDialog : public ReceiptCups, public ::testing::WithParamInterface<DialogCase> { };

TEST_P(ReceiptCupsDialog, IsShownOnlyWhenAskedAndGiven)
{
    options.showDialog = GetParam().showDialog;
    options.copies = 2;
    // Without a dialog, showDialog alone does not stop the print: the job goes straight out.
    const ReceiptJob job = PrintReceipt(options, "<p>x</p>", "R", GetParam().withDialog ? &dialog : nullptr);
    ASSERT_EQ(dialog.shown.size(), GetParam().dialogsShown);
    if (GetParam().dialogsShown) {
        EXPECT_EQ(dialog.shown[0].printer, "Receipts");  // the default printer by its name
        // The copies offered to the dialog come from the template options.
        EXPECT_EQ(dialog.shown[0].copies, 2);
        EXPECT_EQ(dialog.shown[0].title, "R");
    }
    ASSERT_EQ(NewJobs(), QList<int> {job.jobId});
    // Copies arrive as an attribute, whether or not the dialog was shown.
    EXPECT_EQ(server->JobAttribute(job.jobId, "copies"), "2");
}

// Only the first case, with both the request and a dialog, shows the dialog once.
INSTANTIATE_TEST_SUITE_P(Dialogs, ReceiptCupsDialog,
    ::testing::Values(DialogCase {"asked and given", true, true, 1},
        DialogCase {"asked, no dialog: prints without asking", true, false, 0},
        DialogCase {"not asked", false, true, 0}));

TEST_F(ReceiptCups, DialogChoosesPrinterAndCopies)
{
    options.showDialog = true;
    // The answer edits the job in place, and the printer and copies it sets must win over the
    // template's.
    dialog.answer = [](ReceiptPrintJob& job) {
        job.printer = QStringLiteral("Kitchen");
        job.copies = 4;
        return true;
    };
    const ReceiptJob job = PrintReceipt(options, "<p>x</p>", "R", &dialog);
    EXPECT_EQ(job.printer, "Kitchen");
    ASSERT_EQ(NewJobs(), QList<int> {job.jobId});
    EXPECT_EQ(server->JobAttribute(job.jobId, "job-printer-uri").section('/', -1), "Kitchen");
    EXPECT_EQ(server->JobAttribute(job.jobId, "copies"), "4");
}

TEST_F(ReceiptCups, CancelledDialogPrintsNothing)
{
    options.showDialog = true;
    // Returning false cancels the print.
    dialog.answer = [](ReceiptPrintJob&) { return false; };
    ExpectRefused("receipt R was not printed: the print dialog was cancelled");
    // The dialog was shown once, and nothing was sent after the cancel.
    EXPECT_EQ(dialog.shown.size(), 1);
}

TEST_F(ReceiptCups, DialogChoosingAnUnknownPrinterIsRefusedByName)
{
    options.showDialog = true;
    // The name the dialog picks is checked after it returns, just as a template name is.
    dialog.answer = [](ReceiptPrintJob& job) {
        job.printer = QStringLiteral("Gone");
        return true;
    };
    ExpectRefused("receipt printer 'Gone' is not installed");
}

TEST(ReceiptCupsEmpty, ServerWithoutPrintersHasNoDefault)
{
    // A server of this test's own with no queues, apart from the fixture's shared one.
    CupsTestServer server(QStringList {});
    if (!server.Running())
        GTEST_SKIP() << server.Error().toStdString();
    CupsServerScope scope(server.Address());
    EXPECT_TRUE(CupsPrinterNames().isEmpty());
    // With no queues, the default printer reads as an empty string rather than an error.
    EXPECT_TRUE(CupsDefaultPrinter().isEmpty());
    ReceiptTemplate options;
    try {
        PrintReceipt(options, "<p>x</p>", "R");
        FAIL() << "printed";
    } catch (const ReceiptError& e) {
        EXPECT_TRUE(e.text().contains("no default printer is installed for receipts")) << e.text().toStdString();
    }
    // The refusal left no job on the server.
    EXPECT_TRUE(server.Jobs().isEmpty());
}
}
