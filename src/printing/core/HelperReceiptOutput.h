#pragma once
// The receipt pass's output for a program without Qt Gui (tessaly-service): the template is
// read and checked here, each pass afresh, exactly as the report loads it; each receipt is
// printed by the receipt printing program (tessaly-receipt, beside the service), started once
// per receipt with the template's text and the row's fields (ReceiptHandOver.h). That
// program lays the receipt out and hands it to the printer the way the window prints.
//
// The program runs beside the work cycle (ReceiptRun): Start returns at once, the event loop
// reads its answer, a later pass takes the outcome. One run at a time.
//
// A program that cannot be started, crashes, ends without an answer or does not answer in
// time (it is then killed) fails the receipt with a ReceiptError naming the program; a
// failure it reports fails the receipt with the printing's own error text.
#include "printing/core/ReceiptHandOver.h"
#include "receipts/ReceiptOutput.h"
#include <QProcess>
#include <QTimer>
#include <memory>

class HelperReceiptOutput : public ReceiptOutput, public ReceiptRun {
public:
    // How long one receipt may take by default: the printing system may take 30 s for each of
    // the few answers a job needs (ResolveCupsPrinter, SubmitCupsPdf), so only a program that
    // hangs runs into it. A program killed after it handed the job over leaves the receipt
    // pending: it prints again on a later pass.
    static constexpr int kDefaultTimeoutMs = 300000;

    explicit HelperReceiptOutput(QString program);
    // A run still going on is stopped: no program outlives its output.
    ~HelperReceiptOutput() override;
    HelperReceiptOutput(const HelperReceiptOutput&) = delete;
    HelperReceiptOutput& operator=(const HelperReceiptOutput&) = delete;

    bool Load(const QString& templatePath) override;
    // One receipt: its run started and waited for here.
    bool Print(const ReceiptRow& row) override;
    ReceiptRun* BesideCycle() override { return this; }

    void Start(const ReceiptRow& row) override;
    bool Running() const override { return m_state == State::Running; }
    std::optional<bool> TakeOutcome() override;
    void Stop() noexcept override;

    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    enum class State { Idle, Running, Ended };
    // The run ended with `answer` (the program's, or a failure of its own).
    void ended(ReceiptAnswer answer);
    void finished(int exitCode, QProcess::ExitStatus status);
    void timedOut();

    QString m_program;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_loaded = false;
    QString m_file;
    QString m_text;

    State m_state = State::Idle;
    int m_fish = 0;  // the receipt of the run
    std::unique_ptr<QProcess> m_process;  // kept after its end until the next run or the stop
    QTimer m_deadline;
    ReceiptAnswer m_answer;  // once Ended
};
