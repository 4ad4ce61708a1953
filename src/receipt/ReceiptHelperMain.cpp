// tessaly-receipt: prints one buffet receipt for tessaly-service, which has no Qt Gui of its
// own. It reads the request (ReceiptHandOver.h) on standard input, fills the template with
// the row and prints it as one job exactly as the window does (ReportReceiptOutput), and
// writes the answer on standard output: printed, cancelled, or failed with the error text.
// No print dialog is ever shown. Exit code 0 when printed or cancelled, 1 when failed.
#include "printing/ReportReceiptOutput.h"
#include "printing/core/ReceiptHandOver.h"
#include "util/CommandLine.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {
ReceiptAnswer printReceipt(const QByteArray& input)
{
    ReceiptAnswer answer;
    try {
        const ReceiptRequest request = DecodeReceiptRequest(input);
        SetProgramFolder(request.programFolder);
        ReportReceiptOutput output;
        output.LoadText(request.templateText, request.templateFile);
        ReceiptRow row;
        row.Fields = request.fields;
        answer.result = output.Print(row) ? ReceiptResult::Printed : ReceiptResult::Cancelled;
    } catch (const TessalyError& e) {
        answer.result = ReceiptResult::Failed;
        answer.error = e.text();
    } catch (const std::exception& e) {
        answer.result = ReceiptResult::Failed;
        answer.error = QString::fromLocal8Bit(e.what());
    }
    return answer;
}
}

int main(int argc, char** argv)
{
    ProgramCommandLine line(QStringLiteral("tessaly-receipt"), QStringLiteral("tessaly-receipt < REQUEST"),
        QStringLiteral("Prints one buffet receipt for tessaly-service, which starts it: the request (template\n"
                       "and the receipt's fields, JSON) on standard input, the answer (printed, cancelled or\n"
                       "failed with the reason, JSON) on standard output. Exit code 0 when printed or\n"
                       "cancelled, 1 when failed."));
    if (const std::optional<int> rc = line.Parse(argc, argv))
        return *rc;
    // Receipts are laid out with Qt Gui; no display is needed for that.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tessaly-receipt"));

    QFile in;
    QByteArray input;
    if (in.open(stdin, QIODevice::ReadOnly))
        input = in.readAll();
    const ReceiptAnswer answer = printReceipt(input);
    const QByteArray out = EncodeReceiptAnswer(answer);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return answer.result == ReceiptResult::Failed ? 1 : 0;
}
