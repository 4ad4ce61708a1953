/*
 * Prints each receipt by running the receipt printing program as a child process and turns the way
 * it ends into an outcome. Load reads and checks the template and keeps its text. Start launches
 * the program, writes the request to its standard input and arms the deadline. The process's
 * finished and errorOccurred signals, or the deadline, end the run through ended, which stores the
 * answer. The state goes Idle, Running, Ended, and TakeOutcome brings it back to Idle, so only one
 * run can exist at a time; Print does the same run and waits for it in place.
 */
#include "printing/core/HelperReceiptOutput.h"
#include "printing/core/ReceiptTemplateFile.h"
#include "util/GatewayFigures.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"

namespace {
// The end of the program's error output, for the error text.
QString errorOutput(QProcess& p)
{
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (err.isEmpty())
        return QStringLiteral("no error output");
    // Keeps the last 1000 characters; for 1500 characters of error output this gives "..." and
    // then the final 1000.
    return err.size() > 1000 ? QStringLiteral("...") + err.right(1000) : err;
}

ReceiptAnswer failed(const QString& error)
{
    return ReceiptAnswer {ReceiptResult::Failed, error};
}

// How long the stop waits for a killed program to be gone.
constexpr int kReapMs = 2000;
}

HelperReceiptOutput::HelperReceiptOutput(QString program) : m_program(std::move(program))
{
    // Single-shot: one deadline per run, started again by each Start and stopped by ended.
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] { timedOut(); });
}

HelperReceiptOutput::~HelperReceiptOutput()
{
    Stop();
}

bool HelperReceiptOutput::Load(const QString& templatePath)
{
    // Cleared first, so a missing file (false) or a template that fails the check (which throws)
    // leaves nothing loaded, and Start refuses to run.
    m_loaded = false;
    m_file.clear();
    m_text.clear();
    const std::optional<QString> text = ReadReceiptTemplateFile(templatePath);
    if (!text)
        return false;
    // Only the parse and the dataset check matter here; the parsed template is dropped and the raw
    // text is kept for the request.
    CheckReceiptTemplate(*text, templatePath, {kReceiptDataset});
    m_file = templatePath;
    m_text = *text;
    m_loaded = true;
    return true;
}

void HelperReceiptOutput::Start(const ReceiptRow& row)
{
    if (!m_loaded)
        throw ReceiptError(QStringLiteral("no receipt template is loaded for printing receipt %1").arg(row.fish_id));
    if (m_state != State::Idle)
        throw ReceiptError(QStringLiteral("receipt %1 cannot be printed before the receipt printing program %2 has "
                                          "ended receipt %3 and its outcome is taken")
                               .arg(row.fish_id)
                               .arg(m_program)
                               .arg(m_fish));
    // The process of the previous run, kept after it ended, is freed only here.
    m_process.reset();
    m_state = State::Running;
    m_fish = row.fish_id;
    m_answer = ReceiptAnswer {};

    // An argument list, never a shell; the row travels on standard input.
    m_process = std::make_unique<QProcess>();
    QProcess* p = m_process.get();
    p->setProgram(m_program);
    // The process is the context object, so both connections go away with it, and a process that
    // has been deleted calls nothing back.
    QObject::connect(p, &QProcess::finished, p,
        [this](int exitCode, QProcess::ExitStatus status) { finished(exitCode, status); });
    QObject::connect(p, &QProcess::errorOccurred, p, [this, p](QProcess::ProcessError error) {
        // Only FailedToStart ends the run here; a crash is left to the finished signal. The
        // Running check keeps a run from ending twice.
        if (error == QProcess::FailedToStart && m_state == State::Running)
            ended(failed(QStringLiteral("the receipt printing program %1 could not be started for receipt %2: %3")
                             .arg(m_program)
                             .arg(m_fish)
                             .arg(p->errorString())));
    });
    // The deadline is started before start(), so when ended runs inside start() for a program that
    // cannot start, it stops the deadline again.
    m_deadline.start(m_timeoutMs);
    p->start();
    // The error handler has already ended the run during start(), so no request is written.
    if (m_state != State::Running)
        return;  // it could not be started
    Log::Debug(QStringLiteral("receipt %1: the receipt printing program %2 runs as process %3")
                   .arg(m_fish)
                   .arg(m_program)
                   .arg(p->processId()));
    // Closing the write channel after the single write marks the end of the request on the
    // program's standard input.
    p->write(EncodeReceiptRequest(ReceiptRequest {ProgramFolder(), m_file, m_text, row.Fields}));
    p->closeWriteChannel();
}

void HelperReceiptOutput::ended(ReceiptAnswer answer)
{
    m_deadline.stop();
    m_answer = std::move(answer);
    // While the state is Ended, finished and timedOut ignore any later signal, until TakeOutcome
    // or Stop resets it.
    m_state = State::Ended;
}

void HelperReceiptOutput::finished(int exitCode, QProcess::ExitStatus status)
{
    if (m_state != State::Running)
        return;  // killed by the deadline or the stop, which said why
    QProcess& p = *m_process;
    if (status == QProcess::CrashExit) {
        ended(failed(QStringLiteral("the receipt printing program %1 crashed on receipt %2: %3")
                         .arg(m_program)
                         .arg(m_fish)
                         .arg(errorOutput(p))));
        return;
    }
    // The exit code is used only in the error text: a program that exits with any code but prints
    // a valid answer yields that answer.
    std::optional<ReceiptAnswer> answer = DecodeReceiptAnswer(p.readAllStandardOutput().trimmed());
    if (!answer) {
        ended(failed(QStringLiteral("the receipt printing program %1 ended with code %2 without an answer for "
                                    "receipt %3: %4")
                         .arg(m_program)
                         .arg(exitCode)
                         .arg(m_fish)
                         .arg(errorOutput(p))));
        return;
    }
    // An empty error is filled in so that TakeOutcome always throws with a message.
    if (answer->result == ReceiptResult::Failed && answer->error.isEmpty())
        answer->error = QStringLiteral("the receipt printing program %1 failed on receipt %2 without saying why")
                            .arg(m_program)
                            .arg(m_fish);
    ended(*answer);
}

void HelperReceiptOutput::timedOut()
{
    if (m_state != State::Running)
        return;
    // ended runs before the kill, so the finished signal caused by the kill is ignored. The
    // default 300000 ms shows as 300 s.
    ended(failed(QStringLiteral("the receipt printing program %1 did not finish receipt %2 within %3 s and was stopped")
                     .arg(m_program)
                     .arg(m_fish)
                     .arg(m_timeoutMs / 1000.0)));
    m_process->kill();
    // Waits at most kReapMs; whether the process is gone is not checked here.
    m_process->waitForFinished(kReapMs);
}

std::optional<bool> HelperReceiptOutput::TakeOutcome()
{
    // nullopt while nothing has ended. The state goes back to Idle before a failure is thrown, so
    // the next Start is still allowed.
    if (m_state != State::Ended)
        return std::nullopt;
    m_state = State::Idle;
    switch (m_answer.result) {
    case ReceiptResult::Printed:
        return true;
    case ReceiptResult::Cancelled:
        return false;
    case ReceiptResult::Failed:
        break;
    }
    // Reached only for Failed: the failure is counted, then thrown with the answer's error text.
    Figures().CountReceiptFailure();
    throw ReceiptError(m_answer.error);
}

void HelperReceiptOutput::Stop() noexcept
{
    m_deadline.stop();
    // The state is set to Idle before the kill, so a finished signal that arrives during
    // waitForFinished returns early and no answer is recorded.
    if (m_state == State::Running) {
        m_state = State::Idle;
        const qint64 pid = m_process->processId();
        m_process->kill();
        const bool gone = m_process->waitForFinished(kReapMs);
        Log::Info(QStringLiteral("receipt %1: the receipt printing program %2 (process %3) was stopped before it "
                                 "answered%4; the receipt stays pending")
                      .arg(m_fish)
                      .arg(m_program)
                      .arg(pid)
                      .arg(gone ? QString() : QStringLiteral(" (it had not ended %1 s after the kill)").arg(kReapMs / 1000)));
        if (!gone)
            m_process.release()->deleteLater();  // not waited for again here: the stop goes on
    }
    // A run that has Ended but whose outcome was never taken is dropped as well.
    m_state = State::Idle;
    m_process.reset();
}

bool HelperReceiptOutput::Print(const ReceiptRow& row)
{
    Start(row);
    // Waits here for up to the timeout. The second Running check skips timedOut when a signal
    // during the wait has already ended the run.
    if (m_state == State::Running && !m_process->waitForFinished(m_timeoutMs) && m_state == State::Running)
        timedOut();
    // A failed run throws from TakeOutcome instead of returning.
    return TakeOutcome().value_or(false);
}
