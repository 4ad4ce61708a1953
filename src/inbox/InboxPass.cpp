/*
 * Polls the inbox of every dedicated line and hands each readable message to the store's analysis.
 * A line's resume point comes from the store, and one List call fetches up to kInboxBatch messages
 * after it. The resume point then moves to the last readable message taken. Unreadable records are
 * reported once while they keep being listed; the set of reported ones is replaced only when a
 * whole pass succeeds. A TessalyError ends the pass as Failed after a balloon and status text.
 */
#include "inbox/InboxPass.h"
#include "data/SmsStore.h"
#include "gateway/NestedEvents.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"
#include "util/Log.h"

namespace {
const int kInboxBatch = 100;
}

int InboxPass::lastReceivedId(const QString& line)
{
    // No stored point means nothing taken yet, so listing starts from 0.
    const std::optional<QString> stored = c.store.LastInboxId(line);
    if (!stored)
        return 0;
    bool ok = false;
    const int id = stored->trimmed().toInt(&ok, 10);
    // Only the first 40 characters of the bad text go into the error.
    if (!ok)
        throw DatabaseError(QStringLiteral("the stored inbox resume point of line %1 is not a number: '%2'")
                                .arg(line, stored->left(40)));
    return id;
}

void InboxPass::reportUnreadable(const QString& line, const MessageReceived& m, QSet<QString>& seen)
{
    // The key joins the line and the reason, so two records on one line with the same reason count
    // as one.
    const QString key = line + QLatin1Char('|') + m.Unreadable;
    seen.insert(key);
    if (m_unreadableReported.contains(key))
        return;
    Log::Warning(QStringLiteral("line %1: a received message cannot be read and is not handed to the database (%2)")
                     .arg(line, m.Unreadable));
    c.op.SetStatusText(QStringLiteral("پيام دريافتي نامعتبر (خط %1)").arg(line));
}

PassEnd InboxPass::ReceiveInbox()
{
    // Told before the try, so the cycle applies it even when the session or store fails at once.
    c.cycle.Reached(PassEvent::InboxStarts);
    try {
        InboxServiceSoap inbox = c.session.Inbox();
        const QList<DedicatedLine> lines = c.store.DedicatedLines();
        // With no lines the loop does nothing and the pass still ends Done.
        if (lines.isEmpty()) {
            c.op.ShowBalloon(QStringLiteral("Qalix SMS"),
                QStringLiteral("کاربر گرامي\r\nخط اختصاصي خود را در نرم افزار وارد نماييد"), bitInfo, 10);
            c.op.SetStatusText(QStringLiteral("عدم شناسايي خط اختصاصي"));
        }
        QSet<QString> unreadable;
        for (const DedicatedLine& line : lines) {
            const int lastId = lastReceivedId(line.SMSNumber);
            c.op.SetStatusText(QStringLiteral("دريافت پيام "));
            LetNestedEventsRun();
            const QList<MessageReceived> received =
                inbox.List(line.UserName, line.Password, line.SMSNumber, lastId, kInboxBatch);
            c.progress.SetMax(int(received.size()));
            c.progress.Set(0);
            // Points into `received`, which lives until the line's loop iteration ends.
            const MessageReceived* lastTaken = nullptr;
            for (const MessageReceived& m : received) {
                if (!m.Unreadable.isEmpty()) {
                    reportUnreadable(line.SMSNumber, m, unreadable);
                    // Unreadable records still step the progress bar so it reaches the listed
                    // count.
                    c.progress.Step();
                    continue;
                }
                c.op.SetStatusText(QStringLiteral("دريافت پيام ") + m.From);
                c.store.AnalyzeReceived({m.Body, m.Date, m.From, m.To_, m.ID, m.CharCount, m.IsUnicode});
                c.progress.Step();
                lastTaken = &m;
            }
            // The point moves only past readable messages: with IDs 5, 6 (unreadable), 7 it
            // becomes 7; with 5, 6 (unreadable) it becomes 5, so 6 is listed again but not
            // reported again.
            if (lastTaken) {
                c.store.WriteLastInboxId(line.SMSNumber, QString::number(lastTaken->ID));
                c.op.PlayNotification(c.state.SoundReceived);
            }
        }
        // Records no longer listed drop out here, so a later listing reports them anew.
        m_unreadableReported = unreadable;
        return PassEnd::Done;
    } catch (const TessalyError& e) {
        c.op.LogError(QStringLiteral("inbox poll: %1").arg(e.text()));
        c.op.ShowBalloon(QStringLiteral("Qalix SMS"), QStringLiteral("خطا در سرويس دريافت پيام كوتاه "), bitError, 10);
        c.op.SetStatusText(QStringLiteral("خطا در دريافت"));
        return PassEnd::Failed;
    }
}
