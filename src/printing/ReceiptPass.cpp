#include "printing/ReceiptPass.h"
#include "data/SmsStore.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/ProgramFolder.h"
#include <QDateTime>
#include <QFileInfo>

namespace {
// Which file stands at the path: a change of size or time, or another file, is a new template.
QString fileIdentity(const QString& path)
{
    const QFileInfo f(path);
    return QStringLiteral("%1|%2|%3").arg(path).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
}
}

bool ReceiptPass::loadTemplate(const QString& path)
{
    try {
        const bool loaded = m_output.Load(path);
        m_toldFor.clear();
        return loaded;
    } catch (const TessalyError& e) {
        const QString identity = fileIdentity(path);
        if (identity != m_toldFor) {
            m_toldFor = identity;
            Log::Error(QStringLiteral("receipts are not printed and stay pending: ") + e.text());
            // A balloon, not the status panel: the main tick writes that panel over at once.
            c.op.ShowBalloon(QStringLiteral("Qalix SMS"),
                QStringLiteral("قالب چاپ فيش قابل استفاده نيست: ") + QFileInfo(path).fileName(), bitWarning, 10);
        }
        return false;
    }
}

void ReceiptPass::PrintPendingReceipts()
{
    if (m_running)
        return;
    m_running = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {m_running};

    // The template is read afresh on every pass.
    const bool loaded = loadTemplate(ProgramFolder() + QStringLiteral("pRep/BoofeFish.fr3"));
    const QList<ReceiptRow> receipts = c.store.PendingReceipts();
    // Without a usable template there is nothing to print with: every receipt stays pending
    // (xPrint 0) until one is installed, instead of being counted unprinted.
    if (!loaded)
        return;
    for (const ReceiptRow& receipt : receipts) {
        if (!m_output.Print(receipt)) {
            // Cancelled: this receipt and the rest wait for the next pass.
            Log::Info(QStringLiteral("receipt %1: the print dialog was cancelled; it stays pending").arg(receipt.fish_id));
            return;
        }
        c.store.CountReceiptPrinted(receipt.fish_id);
    }
}
