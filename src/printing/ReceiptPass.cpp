#include "printing/ReceiptPass.h"
#include "data/SmsStore.h"
#include "util/ProgramFolder.h"

void ReceiptPass::PrintPendingReceipts()
{
    // The template is read afresh on every pass.
    const bool loaded = m_output.Load(ProgramFolder() + QStringLiteral("pRep/BoofeFish.fr3"));
    const QList<ReceiptRow> receipts = c.store.PendingReceipts();
    // Without a template there is nothing to print with: every receipt stays pending
    // (xPrint 0) until a template is installed, instead of being counted unprinted.
    if (!loaded)
        return;
    for (const ReceiptRow& receipt : receipts) {
        m_output.Print(receipt);
        c.store.CountReceiptPrinted(receipt.fish_id);
    }
}
