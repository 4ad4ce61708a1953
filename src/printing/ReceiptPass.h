#pragma once
// Buffet receipts: every receipt not printed yet goes out as one print job from the template
// "BoofeFish.fr3" of the template folder (Paths::TemplateFolder(): pRep/ of the program folder in
// a build) and is then counted in the database.
#include "gateway/PassContext.h"
#include "printing/ReceiptOutput.h"
#include <QString>

class ReceiptPass {
public:
    ReceiptPass(PassContext& context, ReceiptOutput& output) : c(context), m_output(output) { }
    void PrintPendingReceipts();

private:
    // Loads the template; a template that cannot be used is told once per change of the file.
    bool loadTemplate(const QString& path);

    PassContext& c;
    ReceiptOutput& m_output;
    bool m_running = false;  // a print dialog lets the event loop run: no pass inside a pass
    QString m_toldFor;  // the template file (path, size, time) last told of as unusable
};
