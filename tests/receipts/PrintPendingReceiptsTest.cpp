// The receipt pass as the window runs it (printing in its own process) against the embedded
// database, printing into PDF files.
#include "ReceiptFixture.h"
#include "printing/core/ReceiptTemplate.h"
#include "util/Errors.h"
#include <QFileInfo>

namespace {
const QString kUnusableTemplate = QStringLiteral("قالب چاپ فيش قابل استفاده نيست: BoofeFish.fr3");

// A receipt body like the shipped one: right to left, the student and the receipt's day.
const QString kBody = QStringLiteral("<html><body dir=\"rtl\" style=\"font-family: 'DejaVu Sans'; font-size: 10pt;\">"
                                     "<p>[FrxReport.\"Name\"] [FrxReport.\"Family\"]</p>"
                                     "<p>[FrxReport.\"ClassName\"]</p>"
                                     "<p>[FrxReport.\"rooz\"] [FrxReport.\"fishdate_shamsi\"]</p>"
                                     "<p>no. [FrxReport.\"fish_id\"]</p></body></html>");

struct Student {
    int id;
    const char* name;
    const char* family;
    const char* className;
    QDate day;
    const char* shamsi;
};
// Test data of our own; the days are a Wednesday, a Thursday and a Saturday.
const Student kStudents[] = {
    {1, "علی", "احمدی", "101", QDate(2024, 5, 15), "1403/02/26"},
    {2, "سارا", "کریمی", "102", QDate(2024, 5, 16), "1403/02/27"},
    {3, "رضا", "مرادی & پسران", "201", QDate(2024, 5, 18), "1403/02/29"},
};

class PrintPendingReceipts : public ReceiptFixture {
public:
    // Three students with one pending receipt each; returns the fish_ids in student order.
    std::vector<int> AddThreeReceipts()
    {
        std::vector<int> ids;
        for (const Student& s : kStudents) {
            AddStudent(s.id, QString::fromUtf8(s.name), QString::fromUtf8(s.family), s.className);
            ids.push_back(AddReceipt(s.id, s.day));
        }
        return ids;
    }
    const Student& StudentOfReceipt(int fishId)
    {
        const int student = g.db.scalar("SELECT student_id FROM Ans_BoofeFishes WHERE fish_id = ?", {fishId}).toInt();
        for (const Student& s : kStudents)
            if (s.id == student)
                return s;
        throw std::logic_error("unknown student");
    }
};

TEST_F(PrintPendingReceipts, NoPendingReceiptOpensTheQueryAndPrintsNothing)
{
    WriteTemplate(PdfTemplate(kBody));
    AddStudent(1, "Ali", "Ahmadi", "101");
    const int printed = AddReceipt(1, QDate(2024, 5, 14));
    g.db.exec("UPDATE Ans_BoofeFishes SET xPrint = 1");

    g.engine->PrintPendingReceipts();

    EXPECT_TRUE(g.engine->Store().Statements().qrFishBoofe->Active());
    EXPECT_TRUE(g.engine->Store().Statements().qrFishBoofe->Eof());
    EXPECT_EQ(PrintCount(printed), 1);
    EXPECT_FALSE(QFileInfo::exists(OutFolder()));
}

TEST_F(PrintPendingReceipts, TemplateIsLoadedEvenWithoutPendingReceipts)
{
    WriteTemplate("Copies: none\n\n<p/>");
    g.engine->PrintPendingReceipts();
    EXPECT_EQ(LastBalloon().text, kUnusableTemplate);
}

TEST_F(PrintPendingReceipts, ThreeReceiptsAreThreeJobsInQueryOrderAndCounted)
{
    WriteTemplate(PdfTemplate(kBody));
    const std::vector<int> ids = AddThreeReceipts();
    const std::vector<int> order = QueryOrder();
    ASSERT_EQ(order.size(), 3u);

    g.engine->PrintPendingReceipts();

    for (int id : ids)
        EXPECT_EQ(PrintCount(id), 1) << "fish " << id;
    EXPECT_TRUE(g.engine->Store().Statements().qrFishBoofe->Active());
    EXPECT_TRUE(g.engine->Store().Statements().qrFishBoofe->Eof());
    const QStringList pdfs = Pdfs(OutFolder());
    ASSERT_EQ(pdfs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pdfs[i].toStdString());
        const Student& s = StudentOfReceipt(order[size_t(i)]);
        EXPECT_TRUE(QFileInfo(pdfs[i]).fileName().endsWith(QStringLiteral("-Fish-%1.pdf").arg(order[size_t(i)])));
        const QString text = PdfText(pdfs[i]);
        EXPECT_TRUE(text.contains(QString::fromUtf8(s.family))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(s.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(s.shamsi)) << text.toStdString();
        for (const Student& other : kStudents) {
            if (other.id != s.id) {
                EXPECT_FALSE(text.contains(QString::fromUtf8(other.family))) << "one receipt per job";
            }
        }
        EXPECT_EQ(PdfInfo(pdfs[i], "Pages"), "1");
    }
    // The first day is a Wednesday.
    EXPECT_TRUE(PdfText(pdfs[int(std::find(order.begin(), order.end(), ids[0]) - order.begin())])
                    .contains(QStringLiteral("چهارشنبه")));

    // Counted receipts are not printed again.
    g.engine->PrintPendingReceipts();
    EXPECT_EQ(Pdfs(OutFolder()).size(), 3);
    for (int id : ids)
        EXPECT_EQ(PrintCount(id), 1);
}

// A failure on the second of three receipts, and what the next call does once it is gone.
struct FailureCase {
    const char* name;
    // Sets up the failure for a receipt that is to be the n-th PDF; returns how to remove it.
    std::function<std::function<void()>(PrintPendingReceipts&, int fishId, int pdfNumber)> arrange;
    const char* error;  // part of the error text
    int pdfsAfterFailure;  // files after the failing call
};
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondReceiptFails : public PrintPendingReceipts, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(SecondReceiptFails, FirstStaysCountedAndTheRestPrintOnTheNextCall)
{
    WriteTemplate(PdfTemplate(kBody));
    AddThreeReceipts();
    const std::vector<int> order = QueryOrder();
    const std::function<void()> mend = GetParam().arrange(*this, order[1], 2);

    try {
        g.engine->PrintPendingReceipts();
        FAIL() << "the failure did not reach the caller";
    } catch (const TessalyError& e) {
        EXPECT_TRUE(e.text().contains(GetParam().error)) << e.text().toStdString();
    }
    EXPECT_EQ(PrintCount(order[0]), 1);
    EXPECT_EQ(PrintCount(order[1]), 0);
    EXPECT_EQ(PrintCount(order[2]), 0);
    EXPECT_EQ(Pdfs(OutFolder()).size(), GetParam().pdfsAfterFailure);

    mend();
    g.engine->PrintPendingReceipts();
    for (int id : order)
        EXPECT_EQ(PrintCount(id), 1) << "fish " << id;
    const QStringList pdfs = Pdfs(OutFolder());
    ASSERT_EQ(pdfs.size(), GetParam().pdfsAfterFailure + 2);
    EXPECT_TRUE(PdfText(pdfs[pdfs.size() - 2]).contains(QString::fromUtf8(StudentOfReceipt(order[1]).family)));
    EXPECT_TRUE(PdfText(pdfs[pdfs.size() - 1]).contains(QString::fromUtf8(StudentOfReceipt(order[2]).family)));
}

INSTANTIATE_TEST_SUITE_P(Failures, SecondReceiptFails,
    ::testing::Values(
        // The second PDF's file cannot be written: a folder stands in its place.
        FailureCase {"printing fails",
            [](PrintPendingReceipts& t, int fishId, int n) -> std::function<void()> {
                const QString blocker =
                    QStringLiteral("%1/%2-Fish-%3.pdf").arg(t.OutFolder()).arg(n, 6, 10, QLatin1Char('0')).arg(fishId);
                EXPECT_TRUE(QDir().mkpath(blocker));
                return [blocker] { EXPECT_TRUE(QDir(blocker).removeRecursively()); };
            },
            "cannot start the receipt print job", 1},
        // The database refuses to count the second receipt (it was printed, so it prints again).
        FailureCase {"marking fails",
            [](PrintPendingReceipts& t, int fishId, int) -> std::function<void()> {
                t.g.db.exec(
                    QStringLiteral("CREATE TRIGGER test_refuse BEFORE UPDATE ON Ans_BoofeFishes WHEN OLD.fish_id = %1 "
                                   "BEGIN SELECT RAISE(ABORT, 'receipt locked'); END")
                        .arg(fishId));
                return [&t] { t.g.db.exec("DROP TRIGGER test_refuse"); };
            },
            "receipt locked", 2}));

TEST_F(PrintPendingReceipts, ChangedTemplateTakesEffectOnTheNextCall)
{
    WriteTemplate(PdfTemplate("<p>LAYOUT-ONE [FrxReport.\"Family\"]</p>"));
    AddStudent(1, "Ali", "Ahmadi", "101");
    AddReceipt(1, QDate(2024, 5, 15));
    g.engine->PrintPendingReceipts();

    WriteTemplate(PdfTemplate("<p>LAYOUT-TWO [FrxReport.\"Family\"]</p>", "Copies: 2\nPageSize: 58 x 60\n"));
    AddReceipt(1, QDate(2024, 5, 16));
    g.engine->PrintPendingReceipts();

    const QStringList pdfs = Pdfs(OutFolder());
    ASSERT_EQ(pdfs.size(), 2);
    EXPECT_TRUE(PdfText(pdfs[0]).contains("LAYOUT-ONE Ahmadi"));
    const QString second = PdfText(pdfs[1]);
    EXPECT_TRUE(second.contains("LAYOUT-TWO Ahmadi")) << second.toStdString();
    EXPECT_FALSE(second.contains("LAYOUT-ONE"));
    EXPECT_EQ(PdfInfo(pdfs[0], "Pages"), "1");
    EXPECT_EQ(PdfInfo(pdfs[1], "Pages"), "2");  // two copies
    const QString size = PdfInfo(pdfs[1], "Page size");  // 58 x 60 mm in whole points
    EXPECT_TRUE(size.startsWith("164") && size.contains("x 170")) << size.toStdString();
}

// Templates that cannot print: the call leaves every receipt pending and writes nothing. A
// template that cannot be loaded is told (a warning balloon) once per change of the file; a
// field the receipt cannot fill fails the print itself.
struct UnusableCase {
    const char* name;
    const char* templateText;  // nullptr: no template file
    bool throws;
    bool told;
};
void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptTemplateUnusable : public PrintPendingReceipts, public ::testing::WithParamInterface<UnusableCase> { };

TEST_P(ReceiptTemplateUnusable, LeavesReceiptsPending)
{
    // Even with an output folder in force, nothing may be written.
    qputenv("TESSALY_PRINT_PDF_DIR", OutFolder().toUtf8());
    if (GetParam().templateText)
        WriteTemplate(QString::fromUtf8(GetParam().templateText));
    AddStudent(1, "Ali", "Ahmadi", "101");
    const int fish = AddReceipt(1, QDate(2024, 5, 15));

    MarkBalloon();
    if (GetParam().throws)
        EXPECT_ANY_THROW(g.engine->PrintPendingReceipts());
    else
        EXPECT_NO_THROW(g.engine->PrintPendingReceipts());

    EXPECT_EQ(PrintCount(fish), 0);
    EXPECT_TRUE(Pdfs(OutFolder()).isEmpty());
    EXPECT_EQ(LastBalloon().text, GetParam().told ? kUnusableTemplate : QStringLiteral("before"));
    if (!GetParam().told)
        return;

    // Told once: the same file on the next pass stays quiet, a changed one is told again.
    MarkBalloon();
    EXPECT_NO_THROW(g.engine->PrintPendingReceipts());
    EXPECT_EQ(LastBalloon().text, QStringLiteral("before"));
    WriteTemplate(QStringLiteral("# changed\n") + QString::fromUtf8(GetParam().templateText));
    QFile(TemplatePath()).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    EXPECT_NO_THROW(g.engine->PrintPendingReceipts());
    EXPECT_EQ(LastBalloon().text, kUnusableTemplate);
    EXPECT_EQ(PrintCount(fish), 0);
}

INSTANTIATE_TEST_SUITE_P(Templates, ReceiptTemplateUnusable,
    ::testing::Values(UnusableCase {"missing", nullptr, false, false}, UnusableCase {"empty file", "", false, true},
        UnusableCase {"broken header", "Copies: -1\n\n<p>[FrxReport.\"Family\"]</p>", false, true},
        UnusableCase {"unknown dataset", "\n<p>[Students.\"Family\"]</p>", false, true},
        UnusableCase {"report designer XML",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.0\">\n<TfrxReportPage/>\n</TfrxReport>",
            false, true},
        UnusableCase {"unknown field", "\n<p>[FrxReport.\"NoSuchColumn\"]</p>", true, false}));

// The template that ships with the program prints a Persian receipt from the current row.
TEST_F(PrintPendingReceipts, ShippedTemplatePrintsTheReceipt)
{
    QFile shipped(QStringLiteral(TESSALY_SOURCE_DIR "/resources/pRep/BoofeFish.fr3"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    WriteTemplate(QString::fromUtf8(shipped.readAll()));
    qputenv("TESSALY_PRINT_PDF_DIR", OutFolder().toUtf8());
    const Student& s = kStudents[1];
    AddStudent(s.id, QString::fromUtf8(s.name), QString::fromUtf8(s.family), s.className);
    const int fish = AddReceipt(s.id, s.day);

    g.engine->PrintPendingReceipts();

    EXPECT_EQ(PrintCount(fish), 1);
    const QStringList pdfs = Pdfs(OutFolder());
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].endsWith(QStringLiteral("-BoofeFish-%1.pdf").arg(fish)));
    const QString text = PdfText(pdfs[0]);
    for (const QString& part : {QString::fromUtf8(s.name), QString::fromUtf8(s.family), QString::fromUtf8(s.className),
             QString::fromUtf8(s.shamsi), QString::number(fish), QStringLiteral("پنج شنبه")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in\n" << text.toStdString();
    EXPECT_EQ(PdfInfo(pdfs[0], "Pages"), "1");
    if (qEnvironmentVariableIsSet("TESSALY_TEST_KEEP_RECEIPT"))
        QFile::copy(pdfs[0], qEnvironmentVariable("TESSALY_TEST_KEEP_RECEIPT"));
}

// Where the receipts go: the environment's PDF folder wins over the template's printer.
TEST_F(PrintPendingReceipts, PdfFolderFromTheEnvironmentWinsOverThePrinter)
{
    WriteTemplate("Printer: Tessaly No Such Printer\nTitle: R[FrxReport.\"fish_id\"]\n\n<p>[FrxReport.\"Family\"]</p>");
    AddStudent(1, "Ali", "Ahmadi", "101");
    const int fish = AddReceipt(1, QDate(2024, 5, 15));

    EXPECT_THROW(g.engine->PrintPendingReceipts(), ReceiptError);
    EXPECT_EQ(PrintCount(fish), 0);

    qputenv("TESSALY_PRINT_PDF_DIR", "env-out");
    g.engine->PrintPendingReceipts();
    EXPECT_EQ(PrintCount(fish), 1);
    const QStringList pdfs = Pdfs(g.db.folder() + "env-out");
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].endsWith(QStringLiteral("/000001-R%1.pdf").arg(fish)));
    EXPECT_TRUE(PdfText(pdfs[0]).contains("Ahmadi"));
}
}
