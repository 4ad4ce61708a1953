/*
 * Prints each receipt by handing it to a separate printing program. Load reads and checks the
 * template and keeps its path and text; Print refuses to run without a successful Load. Print then
 * starts the program, writes an encoded request with the template and the row's fields to its
 * standard input, and waits for it to finish. The program's standard output is decoded as the
 * answer: printed returns true and cancelled returns false. A start failure, timeout, crash,
 * undecodable answer or reported failure throws ReceiptError.
 */
#include "printing/HelperReceiptOutput.h"
#include "printing/ReceiptHandOver.h"
#include "printing/ReceiptTemplateFile.h"
#include "util/ProgramFolder.h"
#include <QProcess>

namespace {
// The end of the program's error output, for the error text.
QString errorOutput(QProcess& p)
{
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (err.isEmpty())
        return QStringLiteral("no error output");
    // Only the last 1000 characters are kept, behind "...": a 1500-character output keeps
    // characters 500 to 1499.
    return err.size() > 1000 ? QStringLiteral("...") + err.right(1000) : err;
}
}

bool HelperReceiptOutput::Load(const QString& templatePath)
{
    // The state is emptied first, so a missing file or a check that throws leaves nothing loaded,
    // and Print then refuses.
    m_loaded = false;
    m_file.clear();
    m_text.clear();
    const std::optional<QString> text = ReadReceiptTemplateFile(templatePath);
    if (!text)
        return false;
    // Only the single receipt dataset's name is allowed. The checked result is not kept here,
    // since the program is given the raw text.
    CheckReceiptTemplate(*text, templatePath, {kReceiptDataset});
    m_file = templatePath;
    m_text = *text;
    m_loaded = true;
    return true;
}

bool HelperReceiptOutput::Print(const ReceiptRow& row)
{
    if (!m_loaded)
        throw ReceiptError(QStringLiteral("no receipt template is loaded for printing receipt %1").arg(row.fish_id));
    ReceiptRequest request {ProgramFolder(), m_file, m_text, row.Fields};

    // An argument list, never a shell; the row travels on standard input.
    QProcess p;
    // No arguments are set: the whole request travels on standard input.
    p.setProgram(m_program);
    p.start();
    if (!p.waitForStarted(m_timeoutMs))
        throw ReceiptError(QStringLiteral("the receipt printing program %1 could not be started for receipt %2: %3")
                               .arg(m_program)
                               .arg(row.fish_id)
                               .arg(p.errorString()));
    p.write(EncodeReceiptRequest(request));
    // Closing the write channel marks the end of input. A program that reads until the end would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(m_timeoutMs)) {
        p.kill();
        // After the kill it waits without a limit, so the process has ended before the QProcess
        // object is destroyed.
        p.waitForFinished(-1);
        throw ReceiptError(QStringLiteral("the receipt printing program %1 did not finish receipt %2 within %3 s and "
                                          "was stopped")
                               .arg(m_program)
                               .arg(row.fish_id)
                               .arg(m_timeoutMs / 1000.0));
    }
    if (p.exitStatus() == QProcess::CrashExit)
        throw ReceiptError(QStringLiteral("the receipt printing program %1 crashed on receipt %2: %3")
                               .arg(m_program)
                               .arg(row.fish_id)
                               .arg(errorOutput(p)));
    // The output is trimmed so that a trailing newline does not spoil decoding. Once an answer
    // decodes, the exit code is not looked at.
    const std::optional<ReceiptAnswer> answer = DecodeReceiptAnswer(p.readAllStandardOutput().trimmed());
    if (!answer)
        throw ReceiptError(QStringLiteral("the receipt printing program %1 ended with code %2 without an answer for "
                                          "receipt %3: %4")
                               .arg(m_program)
                               .arg(p.exitCode())
                               .arg(row.fish_id)
                               .arg(errorOutput(p)));
    switch (answer->result) {
    case ReceiptResult::Printed:
        return true;
    case ReceiptResult::Cancelled:
        return false;
    case ReceiptResult::Failed:
        break;
    }
    // A failure the program reports passes on its own error text unchanged.
    throw ReceiptError(answer->error.isEmpty()
            ? QStringLiteral("the receipt printing program %1 failed on receipt %2 without saying why")
                  .arg(m_program)
                  .arg(row.fish_id)
            : answer->error);
}
