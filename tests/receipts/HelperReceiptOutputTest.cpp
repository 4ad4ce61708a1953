// The receipt pass as tessaly-service runs it: the template read and checked in the process,
// each receipt printed by the receipt printing program (tessaly-receipt), one run beside the
// work cycle at a time, its outcome taken by the next pass. The outcome is the
// window's (in-process printing) for every template and failure, and a program that cannot
// be started, crashes, hangs or answers nonsense fails the receipt with its own error while
// the receipt stays pending.
#include "CupsTestServer.h"
#include "ReceiptFixture.h"
#include "StandInReceiptProgram.h"
#include "common/FakeOperator.h"
#include "engine/GatewayEngine.h"
#include "printing/core/HelperReceiptOutput.h"
#include "util/Errors.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace {
const QString kReceiptProgram = QStringLiteral(TESSALY_BIN_DIR "/tessaly-receipt");
const QString kUnusableTemplate = QStringLiteral("قالب چاپ فيش قابل استفاده نيست: BoofeFish.fr3");
const QString kBody = QStringLiteral("<html><body dir=\"rtl\"><p>[FrxReport.\"Name\"] [FrxReport.\"Family\"]</p>"
                                     "<p>[FrxReport.\"rooz\"] [FrxReport.\"fishdate_shamsi\"]</p></body></html>");

// A case's name as a test name: its words joined by '_'.
template<class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string n = info.param.name;
    for (char& c : n)
        if (c == ' ')
            c = '_';
    return n;
}

// What one receipt pass did.
struct PassOutcome {
    std::optional<QString> error;  // the error the pass let rise
    QString told;  // the text of the balloon it showed; empty: none
    int printCount = 0;  // xPrint of the receipt
    QStringList pdfTexts;  // the PDF files written, as text

    bool operator==(const PassOutcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PassOutcome& o)
{
    return os << "error: " << (o.error ? o.error->toStdString() : std::string("none"))
              << "\ntold: " << o.told.toStdString() << "\nxPrint: " << o.printCount
              << "\nPDFs: " << o.pdfTexts.join(QStringLiteral(" | ")).toStdString();
}

// A receipt pass reports nothing to the cycle.
struct NoCycle : CycleControl {
    void Reached(PassEvent) override { }
};

class ServiceReceiptPass : public ReceiptFixture {
public:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        service = ServiceEngine(output);
    }
    // The engine as tessaly-service runs it on the same database, printing through `out`, told
    // by the operator `op`; connected.
    std::unique_ptr<GatewayEngine> ServiceEngine(HelperReceiptOutput& out)
    {
        auto e = std::make_unique<GatewayEngine>(op, out);
        EXPECT_TRUE(e->OpenDatabase());
        return e;
    }

    // One pass through `run`; what it did to the receipt `fish`.
    PassOutcome Run(const std::function<void()>& run, const std::function<QString()>& told, int fish)
    {
        PassOutcome o;
        try {
            run();
        } catch (const TessalyError& e) {
            o.error = e.text();
        }
        o.told = told();
        o.printCount = PrintCount(fish);
        for (const QString& pdf : Pdfs(OutFolder()))
            o.pdfTexts << PdfText(pdf);
        return o;
    }
    // `n` receipt passes as the main ticks of tessaly-service make them, each after the run that
    // the pass before it started has ended; the first failure a pass lets rise ends them.
    // The window's engine shares the database: it lets the lease go first, and `e` lets it go
    // after its passes.
    void PassesBeside(GatewayEngine& e, HelperReceiptOutput& out, int n)
    {
        g.engine->Lease().Release();
        const std::unique_ptr<DatabaseLease, void (*)(DatabaseLease*)> letGo(&e.Lease(), [](DatabaseLease* l) { l->Release(); });
        for (int i = 0; i < n; ++i) {
            e.PrintPendingReceipts();
            ASSERT_TRUE(WaitForRunEnd(out));
        }
    }
    // One receipt: the pass that starts its run and the pass that takes its outcome.
    PassOutcome RunService(int fish)
    {
        return Run([this] { PassesBeside(*service, output, 2); },
            [this] { return op.balloons.isEmpty() ? QString() : op.balloons.last().text; }, fish);
    }
    PassOutcome RunWindow(int fish)
    {
        MarkBalloon();
        return Run([this] { g.engine->PrintPendingReceipts(); },
            [this] { return LastBalloon().text == QLatin1String("before") ? QString() : LastBalloon().text; }, fish);
    }

    QTemporaryDir scratch;
    FakeOperator op;  // tessaly-service's
    HelperReceiptOutput output {kReceiptProgram};
    std::unique_ptr<GatewayEngine> service;
};

TEST_F(ServiceReceiptPass, ReceiptsPrintThroughTheProgramInQueryOrderAndAreCounted)
{
    // The template's PDF folder is relative: it lies under the service's program folder, not
    // under the receipt program's.
    WriteTemplate(PdfTemplate(kBody));
    AddStudent(1, QStringLiteral("علی"), QStringLiteral("احمدی"), "101");
    AddStudent(2, QStringLiteral("سارا"), QStringLiteral("کریمی"), "102");
    const int first = AddReceipt(1, QDate(2024, 5, 15));
    const int second = AddReceipt(2, QDate(2024, 5, 16));
    const std::vector<int> order = QueryOrder();

    // One receipt per run: the first pass starts the first, the next takes it and starts the
    // second, the third takes that.
    PassesBeside(*service, output, 3);

    EXPECT_EQ(PrintCount(first), 1);
    EXPECT_EQ(PrintCount(second), 1);
    const QStringList pdfs = Pdfs(OutFolder());
    ASSERT_EQ(pdfs.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(pdfs[i].endsWith(QStringLiteral("-Fish-%1.pdf").arg(order[size_t(i)]))) << pdfs[i].toStdString();
    const QString text = PdfText(pdfs[order[0] == first ? 0 : 1]);
    EXPECT_TRUE(text.contains(QStringLiteral("علی احمدی"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("چهارشنبه"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("کریمی"))) << "one receipt per job";

    // Counted receipts are not printed again.
    PassesBeside(*service, output, 2);
    EXPECT_EQ(Pdfs(OutFolder()).size(), 2);
}

// Every receipt of a pass prints from the template as the pass loaded it.
TEST_F(ServiceReceiptPass, TheTemplateOfThePassIsTheOneLoadedAtItsStart)
{
    WriteTemplate(PdfTemplate(QStringLiteral("<p>LAYOUT-ONE [FrxReport.\"Family\"]</p>")));
    AddStudent(1, "Ali", "Ahmadi", "101");
    const int fish = AddReceipt(1, QDate(2024, 5, 15));
    ASSERT_TRUE(output.Load(TemplatePath()));
    WriteTemplate(PdfTemplate(QStringLiteral("<p>LAYOUT-TWO [FrxReport.\"Family\"]</p>")));

    ReceiptRow row;
    row.fish_id = fish;
    row.Fields = {{QStringLiteral("fish_id"), QString::number(fish)}, {QStringLiteral("Family"), "Ahmadi"}};
    EXPECT_TRUE(output.Print(row));

    const QStringList pdfs = Pdfs(OutFolder());
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(PdfText(pdfs[0]).contains("LAYOUT-ONE Ahmadi"));
}

// The same template and receipt through the window's in-process printing and through the
// service's receipt program: the same error, balloon, count and receipts.
struct SameCase {
    const char* name;
    const char* templateText;  // nullptr: no template file
    // Prepares the case (the receipt's fish_id, the n-th PDF); returns how to undo it.
    std::function<std::function<void()>(ServiceReceiptPass&, int fish)> arrange;
};
void PrintTo(const SameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServiceAndWindow : public ServiceReceiptPass, public ::testing::WithParamInterface<SameCase> { };

TEST_P(ServiceAndWindow, PassEndsTheSame)
{
    if (GetParam().templateText)
        WriteTemplate(QString::fromUtf8(GetParam().templateText));
    AddStudent(1, QStringLiteral("رضا"), QStringLiteral("مرادی & پسران"), "201");
    const int fish = AddReceipt(1, QDate(2024, 5, 18));
    const auto arrange = [&]() -> std::function<void()> {
        return GetParam().arrange ? GetParam().arrange(*this, fish) : [] {};
    };

    std::function<void()> undo = arrange();
    const PassOutcome window = RunWindow(fish);
    undo();
    g.db.exec("UPDATE Ans_BoofeFishes SET xPrint = 0");
    QDir(OutFolder()).removeRecursively();
    undo = arrange();
    const PassOutcome service = RunService(fish);
    undo();

    EXPECT_EQ(service, window);
}

// A template that prints to a printer, where no printing system answers.
const char* const kPrinterTemplate =
    "Printer: Receipts\nTitle: R[FrxReport.\"fish_id\"]\n\n<p>[FrxReport.\"Family\"]</p>";

INSTANTIATE_TEST_SUITE_P(Cases, ServiceAndWindow,
    ::testing::Values(SameCase {"printed",
                          "Printer: PDF:out\nTitle: Fish-[FrxReport.\"fish_id\"]\n\n"
                          "<p>[FrxReport.\"Name\"] [FrxReport.\"Family\"] [FrxReport.\"rooz\"]</p>",
                          nullptr},
        SameCase {"no template", nullptr, nullptr},
        SameCase {"broken header", "Copies: -1\n\n<p>[FrxReport.\"Family\"]</p>", nullptr},
        SameCase {"unknown dataset", "\n<p>[Students.\"Family\"]</p>", nullptr},
        SameCase {"unknown field", "Printer: PDF:out\n\n<p>[FrxReport.\"NoSuchColumn\"]</p>", nullptr},
        // The PDF file cannot be written: a folder stands in its place.
        SameCase {"PDF not written", "Printer: PDF:out\nTitle: Fish-[FrxReport.\"fish_id\"]\n\n<p>x</p>",
            [](ServiceReceiptPass& t, int fish) -> std::function<void()> {
                const QString blocker = QStringLiteral("%1/000001-Fish-%2.pdf").arg(t.OutFolder()).arg(fish);
                EXPECT_TRUE(QDir().mkpath(blocker));
                return [blocker] { QDir(blocker).removeRecursively(); };
            }},
        SameCase {"no printing system", kPrinterTemplate,
            [](ServiceReceiptPass&, int) -> std::function<void()> {
                static const int port = UnusedLocalPort();  // the same for both runs: it is in the error
                auto scope = std::make_shared<CupsServerScope>(QStringLiteral("127.0.0.1:%1").arg(port));
                return [scope]() mutable { scope.reset(); };
            }}),
    CaseName<SameCase>);

// The receipt program itself fails: the pass lets the error rise and the receipt stays pending.
struct ProgramCase {
    const char* name;
    const char* script;  // the stand-in's shell script; nullptr: no program at all
    const char* error;  // part of the error; nullptr: no error (the receipt is not printed)
};
void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiptProgramFails : public ServiceReceiptPass, public ::testing::WithParamInterface<ProgramCase> { };

TEST_P(ReceiptProgramFails, ReceiptStaysPending)
{
    WriteTemplate(PdfTemplate(kBody));
    AddStudent(1, "Ali", "Ahmadi", "101");
    const int fish = AddReceipt(1, QDate(2024, 5, 15));
    std::optional<StandInReceiptProgram> standIn;
    if (GetParam().script)
        standIn.emplace(GetParam().script);
    HelperReceiptOutput failing(standIn ? standIn->Path() : scratch.path() + "/no-such-program");
    failing.SetTimeoutMs(1000);
    const std::unique_ptr<GatewayEngine> failingService = ServiceEngine(failing);

    const PassOutcome o = Run([&] { PassesBeside(*failingService, failing, 2); }, [] { return QString(); }, fish);

    if (GetParam().error) {
        ASSERT_TRUE(o.error.has_value());
        EXPECT_TRUE(o.error->contains(QLatin1String(GetParam().error))) << o.error->toStdString();
    } else {
        EXPECT_FALSE(o.error.has_value()) << o.error->toStdString();
    }
    EXPECT_EQ(o.printCount, 0);
    EXPECT_TRUE(o.pdfTexts.isEmpty());
    EXPECT_TRUE(op.balloons.isEmpty()) << "the template was usable";

    // With the real program the receipt prints on the next passes.
    PassesBeside(*service, output, 2);
    EXPECT_EQ(PrintCount(fish), 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, ReceiptProgramFails,
    ::testing::Values(ProgramCase {"missing", nullptr, "could not be started"},
        ProgramCase {"ends without an answer", "echo 'out of paper' >&2; exit 3",
            "ended with code 3 without an answer for receipt 1: out of paper"},
        ProgramCase {"crashes", "kill -SEGV $$", "crashed on receipt 1"},
        ProgramCase {"hangs", "exec sleep 60", "did not finish receipt 1 within 1 s and was stopped"},
        ProgramCase {"answers nonsense", "echo '{\"result\": \"maybe\"}'", "without an answer"},
        ProgramCase {
            "reports a failure", "echo '{\"result\": \"failed\", \"error\": \"paper jam\"}'; exit 1", "paper jam"},
        ProgramCase {"reports a cancel", "echo '{\"result\": \"cancelled\"}'", nullptr}),
    CaseName<ProgramCase>);
}
