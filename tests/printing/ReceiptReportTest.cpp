// The report: templates loaded from files, receipts prepared from the datasets' current rows,
// and printed through the printer with the report's print dialog.
#include "printing/ReceiptReport.h"
#include "PdfTools.h"
#include "printing/ReceiptPrintDialog.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace {
// A row source of the shape of a query: FieldByName(name).AsString(), names case-insensitive,
// an unknown field a DatabaseError.
struct FakeRows {
    struct Field {
        QString text;
        QString AsString() const { return text; }
    };
    // Keys are stored in lower case and FieldByName lowers the asked name, so the lookup ignores
    // case.
    std::map<QString, QString> fields;  // lower-case name -> text
    Field FieldByName(const QString& name) const
    {
        const auto it = fields.find(name.toLower());
        // Unknown fields throw DatabaseError as a query would;
        // MissingFieldIsTheReadersErrorAndPreparesNothing expects it to reach the caller
        // unchanged.
        if (it == fields.end())
            throw DatabaseError(QStringLiteral("field '%1' not found").arg(name));
        return Field {it->second};
    }
};

class CountingDialog : public ReceiptPrintDialog {
public:
    int shown = 0;
    // The comma operator counts the call, then accepts the job unchanged.
    bool Execute(ReceiptPrintJob&) override { return ++shown, true; }
};

// Each test gets a temporary program folder, a record with two fields, and a report that already
// has the dataset FrxReport reading that record.
class ReceiptReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("TESSALY_PRINT_PDF_DIR");
        SetProgramFolder(dir.path());
        // The ampersand checks that field values are escaped when put into the HTML body.
        record.SetField(QStringLiteral("Family"), QStringLiteral("Ahmadi & Sons"));
        record.SetField(QStringLiteral("fish_id"), QStringLiteral("12"));
        // frxReport is declared before report, so it outlives the report that keeps its address.
        report.AddDataset(&frxReport);
    }
    void TearDown() override { SetProgramFolder(QString()); }

    QString WriteTemplate(const QString& text)
    {
        // The same path each time, truncated, so each LoadFromFile reads only the latest text.
        const QString file = dir.path() + QStringLiteral("/BoofeFish.fr3");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return file;
    }

    QTemporaryDir dir;
    ReceiptRecord record;
    // The dataset reads the record through its reader, so later SetField calls show at the next
    // preparation.
    const ReceiptDataset frxReport {QStringLiteral("FrxReport"), record.Reader()};
    ReceiptReport report;
};

TEST_F(ReceiptReportTest, PreparesFromTheCurrentRowWithFieldNamesInAnyCase)
{
    // Header line, blank line, body; the field names differ in case from the record's keys.
    ASSERT_TRUE(
        report.LoadFromFile(WriteTemplate("Title: Fish-[FrxReport.\"FISH_ID\"]\n\n<p>[FrxReport.\"family\"]</p>")));
    ASSERT_TRUE(report.PrepareReport());
    // The ampersand of the value arrives escaped in the body.
    EXPECT_EQ(report.PreparedHtml(), "<p>Ahmadi &amp; Sons</p>");
    EXPECT_EQ(report.PreparedTitle(), "Fish-12");
    // The next row: the report reads the row it is given at each preparation.
    record.SetField(QStringLiteral("FAMILY"), QStringLiteral("Karimi"));
    record.SetField(QStringLiteral("Fish_Id"), QStringLiteral("13"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedHtml(), "<p>Karimi</p>");
    EXPECT_EQ(report.PreparedTitle(), "Fish-13");
}

TEST_F(ReceiptReportTest, AQueryLikeRowSourceIsReadThroughItsFields)
{
    FakeRows rows;
    rows.fields[QStringLiteral("family")] = QStringLiteral("Rezaei");
    // The dataset reads FakeRows through FieldByName(...).AsString().
    const ReceiptDataset students(QStringLiteral("Students"), &rows);
    report.AddDataset(&students);
    ASSERT_TRUE(report.LoadFromFile(WriteTemplate("\n<p>[Students.\"Family\"] [FrxReport.\"fish_id\"]</p>")));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedHtml(), "<p>Rezaei 12</p>");
    // The dataset keeps a pointer to rows, so the edit shows at the next preparation.
    rows.fields[QStringLiteral("family")] = QStringLiteral("Moradi");
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedHtml(), "<p>Moradi 12</p>");
}

// A field that the row does not have: the reader's own error, and nothing prepared.
TEST_F(ReceiptReportTest, MissingFieldIsTheReadersErrorAndPreparesNothing)
{
    FakeRows rows;
    // Empty rows, which are never read while the template names only FrxReport.
    const ReceiptDataset students(QStringLiteral("Students"), &rows);
    report.AddDataset(&students);
    ASSERT_TRUE(report.LoadFromFile(WriteTemplate("\n<p>[FrxReport.\"fish_id\"]</p>")));
    ASSERT_TRUE(report.PrepareReport());

    ASSERT_TRUE(report.LoadFromFile(WriteTemplate("\n<p>[FrxReport.\"NoSuchColumn\"]</p>")));
    try {
        report.PrepareReport();
        FAIL() << "prepared";
    } catch (const ReceiptError& e) {
        // A missing field of the record-based dataset becomes a ReceiptError with exactly this
        // text.
        EXPECT_EQ(e.text(), "receipt row has no field 'NoSuchColumn'");
    }
    // The failed preparation drops the one before it, so Print has nothing to print and throws.
    EXPECT_FALSE(report.Prepared());
    EXPECT_THROW(report.Print(), ReceiptError);

    ASSERT_TRUE(report.LoadFromFile(WriteTemplate("\n<p>[Students.\"NoSuchColumn\"]</p>")));
    // The FakeRows error passes through as DatabaseError and is not wrapped in a ReceiptError.
    EXPECT_THROW(report.PrepareReport(), DatabaseError);
    EXPECT_FALSE(report.Prepared());
}

TEST_F(ReceiptReportTest, TemplateNamingAnUnknownDatasetIsRefusedAtLoading)
{
    try {
        // Loading checks each dataset the template reads against those added to the report.
        report.LoadFromFile(WriteTemplate("\n<p>[Students.\"Family\"]</p>"));
        FAIL() << "loaded";
    } catch (const ReceiptError& e) {
        EXPECT_TRUE(e.text().contains("reads dataset 'Students', which the report does not have"))
            << e.text().toStdString();
    }
    // The refused template leaves nothing loaded.
    EXPECT_TRUE(report.IsEmpty());
}

TEST_F(ReceiptReportTest, MissingTemplateLeavesAnEmptyReportThatPrintsNothing)
{
    ASSERT_TRUE(report.LoadFromFile(WriteTemplate("\n<p>x</p>")));
    // A missing file returns false and also empties the template loaded earlier.
    EXPECT_FALSE(report.LoadFromFile(dir.path() + "/none.fr3"));
    EXPECT_TRUE(report.IsEmpty());
    // Preparing an empty report returns false rather than throwing.
    EXPECT_FALSE(report.PrepareReport());
    try {
        report.Print();
        FAIL() << "printed";
    } catch (const ReceiptError& e) {
        EXPECT_TRUE(e.text().contains("no receipt is prepared")) << e.text().toStdString();
    }
}

// PDF output never asks, whatever the template says and whichever dialog the report has.
TEST_F(ReceiptReportTest, PrintsToPdfWithoutTheDialog)
{
    CountingDialog dialog;
    report.SetPrintDialog(&dialog);
    // "PDF:out" is a folder relative to the program folder, and ShowDialog: yes is ignored for
    // file output.
    ASSERT_TRUE(report.LoadFromFile(WriteTemplate(
        "Printer: PDF:out\nShowDialog: yes\nTitle: Fish-[FrxReport.\"fish_id\"]\n\n<p>[FrxReport.\"Family\"]</p>")));
    ASSERT_TRUE(report.PrepareReport());
    const ReceiptJob job = report.Print();
    // The first file in a new folder is numbered 000001, and the title's field is filled in.
    EXPECT_EQ(job.pdfFile, dir.path() + "/out/000001-Fish-12.pdf");
    EXPECT_TRUE(job.printer.isEmpty());
    EXPECT_EQ(dialog.shown, 0);
    // The body's escaped ampersand prints as a plain one in the PDF text.
    EXPECT_TRUE(PdfText(job.pdfFile).contains("Ahmadi & Sons"));
}
}
