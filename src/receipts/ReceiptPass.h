#pragma once
// Buffet receipts: every receipt not printed yet goes out as one print job from the template
// "BoofeFish.fr3" of the template folder (Paths::TemplateFolder(): pRep/ of the program folder in
// a build) and is then counted in the database.
//
// An output that prints at once (the window's) prints every pending receipt in the pass. One
// that prints beside the work cycle (tessaly-service's printing program, ReceiptRun) prints one
// receipt per run: a pass takes the outcome of the run that ended (a printed receipt is counted
// then, a failure rises as a failure of the pass) and starts the run of the next receipt; while
// a run goes on, a pass does nothing, so its receipt is never printed twice. A receipt whose run
// failed waits until every other pending receipt had its turn.
#include "gateway/PassContext.h"
#include "receipts/ReceiptOutput.h"
#include <QSet>
#include <QString>
#include <optional>

class ReceiptPass {
public:
    ReceiptPass(PassContext& context, ReceiptOutput& output) : c(context), m_output(output) { }
    void PrintPendingReceipts();
    // The exit: a run beside the cycle that has ended is taken (a printed receipt is counted; a
    // failure rises), one still going on is stopped and its receipt stays pending.
    void StopRun();

private:
    // Loads the template; a template that cannot be used is told once per change of the file.
    bool loadTemplate(const QString& path);
    void printAll();
    void printBeside(ReceiptRun& run);
    // The outcome of the run that ended, for its receipt.
    void takeOutcome(ReceiptRun& run);
    // The pending receipt whose turn it is; null when none is pending.
    const ReceiptRow* nextInTurn(const QList<ReceiptRow>& receipts);

    PassContext& c;
    ReceiptOutput& m_output;
    bool m_running = false;  // a print dialog lets the event loop run: no pass inside a pass
    QString m_toldFor;  // the template file (path, size, time) last told of as unusable
    std::optional<int> m_inRun;  // the receipt of the run beside the cycle, until its outcome is taken
    QSet<int> m_resting;  // receipts whose run failed, until the others had their turn
};
