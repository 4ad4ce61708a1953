// tessaly-service's receipt printing beside the work cycle, through the engine's main tick and a
// stand-in for the receipt printing program: a program that hangs holds up no message and ends
// with the exit, a receipt is printed and counted once when its program finally answers (also
// when the exit comes first), and a receipt that keeps failing does not hold the next one.
#include "StandInReceiptProgram.h"
#include "common/HeadlessEngine.h"
#include "common/LogCapture.h"
#include "printing/core/HelperReceiptOutput.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {
class ReceiptBesideCycle : public ::testing::Test {
public:
    // The engine with the stand-in running `script` as its receipt printing program, a usable
    // template and one student; connected, so that its ticks send.
    void Arrange(const QByteArray& script)
    {
        program.emplace(script);
        output.emplace(program->Path());
        h.emplace(QJsonObject(), &*output);
        ASSERT_TRUE(QDir().mkpath(h->db.folder() + QStringLiteral("pRep")));
        QFile f(h->db.folder() + QStringLiteral("pRep/BoofeFish.fr3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Printer: PDF:out\n\n<p>[FrxReport.\"Family\"]</p>");
        f.close();
        h->db.exec(QStringLiteral("INSERT INTO Ans_Student (Student_Id, Name, Family) VALUES (1, 'Ali', 'Ahmadi')"));
        h->engine->ConnectAtStartUp(nullptr);
        ASSERT_TRUE(h->op.connected);
    }
    int AddReceipt()
    {
        h->db.exec(QStringLiteral("INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint) VALUES (1, ?, ?, 0)"),
            {DbText(h->db.now()), DbText(h->db.now())});
        return h->db.scalar(QStringLiteral("SELECT MAX(fish_id) FROM Ans_BoofeFishes")).toInt();
    }
    int PrintCount(int fish)
    {
        return h->db.scalar(QStringLiteral("SELECT xPrint FROM Ans_BoofeFishes WHERE fish_id = ?"), {fish}).toInt();
    }
    // A main tick, then the end of the run it started or found.
    void TickAndWait()
    {
        h->engine->TimerMainTimer();
        ASSERT_TRUE(WaitForRunEnd(*output));
    }

    LogCapture log {Log::Level::Info};
    std::optional<StandInReceiptProgram> program;
    std::optional<HelperReceiptOutput> output;
    std::optional<Headless> h;
};

TEST_F(ReceiptBesideCycle, AHangingProgramHoldsUpNoMessageAndEndsWithTheExit)
{
    Arrange("exec sleep 600");
    const int fish = AddReceipt();
    const int first = h->AddDue(QStringLiteral("09121111111"));

    h->engine->TimerMainTimer();
    ASSERT_TRUE(RunEventsUntil([&] { return !program->Runs().isEmpty(); }));
    EXPECT_EQ(program->Receipts(), QList<int> {fish});
    EXPECT_TRUE(output->Running());
    EXPECT_EQ(h->sim.Requests(QStringLiteral("SendMessage")).size(), 1) << "sent in the tick that started the run";
    EXPECT_NE(h->FeedBack(first), 0);

    // Later ticks find the run going on: they start no other one and go on with the rest.
    const int second = h->AddDue(QStringLiteral("09122222222"));
    h->engine->TimerMainTimer();
    h->engine->TimerMainTimer();
    EXPECT_EQ(h->sim.Requests(QStringLiteral("SendMessage")).size(), 2);
    EXPECT_NE(h->FeedBack(second), 0);
    EXPECT_TRUE(h->engine->TimerMain.Enabled());
    EXPECT_EQ(program->Runs().size(), 1) << "one run at a time";
    const qint64 pid = program->Runs().first().pid;
    EXPECT_TRUE(ProcessExists(pid));
    EXPECT_EQ(PrintCount(fish), 0);

    // The exit ends the program it started: gone when the exit's steps are done.
    h->engine->Shutdown(nullptr);
    EXPECT_FALSE(ProcessExists(pid));
    EXPECT_FALSE(output->Running());
    EXPECT_EQ(PrintCount(fish), 0) << "not answered: it stays pending";
    EXPECT_EQ(log.LinesWith(QStringLiteral("was stopped before it answered")).size(), 1) << log.Text().toStdString();
}

TEST_F(ReceiptBesideCycle, AReceiptIsPrintedOnceWhenItsProgramFinallyAnswers)
{
    Arrange("while [ ! -f go ]; do sleep 0.05; done; echo '{\"result\": \"printed\"}'");
    const int fish = AddReceipt();

    h->engine->TimerMainTimer();
    ASSERT_TRUE(RunEventsUntil([&] { return !program->Runs().isEmpty(); }));
    h->engine->TimerMainTimer();
    h->engine->TimerMainTimer();
    EXPECT_EQ(program->Runs().size(), 1);
    EXPECT_EQ(PrintCount(fish), 0) << "not counted before the program answers";

    QFile(program->File(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitForRunEnd(*output));
    for (int i = 0; i < 3; ++i)
        TickAndWait();
    EXPECT_EQ(PrintCount(fish), 1);
    EXPECT_EQ(program->Runs().size(), 1) << "printed once";
}

// The exit comes between the program's answer and the tick that would take it: the exit takes it.
TEST_F(ReceiptBesideCycle, AReceiptPrintedBeforeTheExitIsCounted)
{
    Arrange("echo '{\"result\": \"printed\"}'");
    const int fish = AddReceipt();
    TickAndWait();
    ASSERT_EQ(program->Runs().size(), 1);
    EXPECT_EQ(PrintCount(fish), 0);

    h->engine->Shutdown(nullptr);
    EXPECT_EQ(PrintCount(fish), 1);
}

TEST_F(ReceiptBesideCycle, AFailingReceiptDoesNotHoldTheNext)
{
    Arrange("if [ \"$fish\" = \"$(cat failing)\" ]; then echo '{\"result\": \"failed\", \"error\": \"paper jam\"}'; "
            "exit 1; fi; echo '{\"result\": \"printed\"}'");
    const int failing = AddReceipt();
    const int next = AddReceipt();
    QFile f(program->File(QStringLiteral("failing")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(failing));
    f.close();

    for (int i = 0; i < 4; ++i)
        TickAndWait();

    // The failing receipt first (query order), then the next one, then the failing one again.
    EXPECT_EQ(program->Receipts(), (QList<int> {failing, next, failing}));
    EXPECT_EQ(PrintCount(next), 1);
    EXPECT_EQ(PrintCount(failing), 0);
    EXPECT_EQ(log.LinesWith(QStringLiteral("main tick: receipt printing failed: paper jam")).size(), 1)
        << log.Text().toStdString();
}
}
