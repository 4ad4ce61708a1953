#pragma once
// The receipt pass's output for a program without Qt Gui (tessaly-service): the template is
// read and checked here, each pass afresh, exactly as the report loads it; each receipt is
// printed by the receipt printing program (tessaly-receipt, beside the service), started once
// per receipt with the template's text and the row's fields (ReceiptHandOver.h). That
// program lays the receipt out and hands it to the printer the way the window prints.
//
// A program that cannot be started, crashes, ends without an answer or does not answer in
// time (it is then killed) fails the receipt with a ReceiptError naming the program; a
// failure it reports fails the receipt with the printing's own error text.
#include "printing/ReceiptOutput.h"

class HelperReceiptOutput : public ReceiptOutput {
public:
    // How long one receipt may take by default: the printing system may take 30 s for each of
    // the few answers a job needs (ResolveCupsPrinter, SubmitCupsPdf), so only a program that
    // hangs runs into it. A program killed after it handed the job over leaves the receipt
    // pending: it prints again on a later pass.
    static constexpr int kDefaultTimeoutMs = 300000;

    explicit HelperReceiptOutput(QString program) : m_program(std::move(program)) { }

    bool Load(const QString& templatePath) override;
    bool Print(const ReceiptRow& row) override;

    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    QString m_program;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_loaded = false;
    QString m_file;
    QString m_text;
};
