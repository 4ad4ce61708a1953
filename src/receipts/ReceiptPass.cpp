#include "receipts/ReceiptPass.h"
#include "data/SmsStore.h"
#include "util/Errors.h"
#include "util/Log.h"
#include "util/Paths.h"
#include <QDateTime>
#include <QFileInfo>
#include <utility>

namespace {
// Which file stands at the path: a change of size or time, or another file, is a new template.
QString fileIdentity(const QString& path)
{
    const QFileInfo f(path);
    return QStringLiteral("%1|%2|%3").arg(path).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
}

// The template is read afresh on every pass.
QString templatePath()
{
    return Paths::TemplateFolder() + QStringLiteral("BoofeFish.fr3");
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

    if (ReceiptRun* run = m_output.BesideCycle())
        printBeside(*run);
    else
        printAll();
}

void ReceiptPass::printAll()
{
    const bool loaded = loadTemplate(templatePath());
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

void ReceiptPass::printBeside(ReceiptRun& run)
{
    if (run.Running())
        return;
    takeOutcome(run);
    // As above, but one receipt per run.
    const bool loaded = loadTemplate(templatePath());
    const QList<ReceiptRow> receipts = c.store.PendingReceipts();
    if (!loaded)
        return;
    if (const ReceiptRow* next = nextInTurn(receipts)) {
        m_inRun = next->fish_id;
        try {
            run.Start(*next);
        } catch (...) {
            m_inRun.reset();
            throw;
        }
    }
}

void ReceiptPass::takeOutcome(ReceiptRun& run)
{
    if (!m_inRun)
        return;
    const int fish = *std::exchange(m_inRun, std::nullopt);
    try {
        const std::optional<bool> printed = run.TakeOutcome();
        if (!printed)
            return;  // the run was stopped: no outcome
        if (*printed) {
            c.store.CountReceiptPrinted(fish);
            return;
        }
        Log::Info(QStringLiteral("receipt %1: its print was cancelled; it stays pending").arg(fish));
    } catch (...) {
        m_resting.insert(fish);
        throw;
    }
    m_resting.insert(fish);
}

const ReceiptRow* ReceiptPass::nextInTurn(const QList<ReceiptRow>& receipts)
{
    QSet<int> pending;
    for (const ReceiptRow& r : receipts)
        pending.insert(r.fish_id);
    m_resting.intersect(pending);  // counted or gone: no longer waiting for a turn
    for (const ReceiptRow& r : receipts)
        if (!m_resting.contains(r.fish_id))
            return &r;
    // Every pending receipt failed since it last had its turn: a new round, in query order.
    m_resting.clear();
    return receipts.isEmpty() ? nullptr : &receipts.first();
}

void ReceiptPass::StopRun()
{
    ReceiptRun* run = m_output.BesideCycle();
    if (!run)
        return;
    if (run->Running()) {
        run->Stop();
        m_inRun.reset();
        return;
    }
    takeOutcome(*run);
}
