#include "inbox/InboxPass.h"
#include "data/SmsStore.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"
#include <QCoreApplication>

namespace {
const int kInboxBatch = 100;
}

int InboxPass::lastReceivedId(const QString& line)
{
    const std::optional<QString> stored = c.store.LastInboxId(line);
    if (!stored)
        return 0;
    bool ok = false;
    const int id = stored->trimmed().toInt(&ok, 10);
    if (!ok)
        throw DatabaseError(QStringLiteral("the stored inbox resume point of line %1 is not a number: '%2'")
                                .arg(line, stored->left(40)));
    return id;
}

void InboxPass::ReceiveInbox()
{
    c.timers.TimerCheckWeb.SetEnabled(false);
    try {
        InboxServiceSoap inbox = c.session.Inbox();
        const QList<DedicatedLine> lines = c.store.DedicatedLines();
        if (lines.isEmpty()) {
            c.op.ShowBalloon(QStringLiteral("Qalix SMS"),
                QStringLiteral("کاربر گرامي\r\nخط اختصاصي خود را در نرم افزار وارد نماييد"), bitInfo, 10);
            c.op.SetStatusText(QStringLiteral("عدم شناسايي خط اختصاصي"));
        }
        for (const DedicatedLine& line : lines) {
            const int lastId = lastReceivedId(line.SMSNumber);
            c.op.SetStatusText(QStringLiteral("دريافت پيام "));
            QCoreApplication::processEvents();
            const QList<MessageReceived> received =
                inbox.List(line.UserName, line.Password, line.SMSNumber, lastId, kInboxBatch);
            c.op.SetProgressMax(int(received.size()));
            c.op.SetProgress(0);
            for (const MessageReceived& m : received) {
                c.op.SetStatusText(QStringLiteral("دريافت پيام ") + m.From);
                c.store.AnalyzeReceived({m.Body, m.Date, m.From, m.To_, m.ID, m.CharCount, m.IsUnicode});
                c.op.SetProgress(c.op.Progress() + 1);
            }
            if (!received.isEmpty()) {
                c.store.WriteLastInboxId(line.SMSNumber, QString::number(received.last().ID));
                c.op.PlayNotification(c.state.SoundReceived);
            }
        }
        c.timers.TimerCheckWeb.SetEnabled(true);
    } catch (const TessalyError& e) {
        c.op.LogError(QStringLiteral("inbox poll: %1").arg(e.text()));
        c.timers.TimerCheckWeb.SetEnabled(true);
        c.op.ShowBalloon(QStringLiteral("Qalix SMS"), QStringLiteral("خطا در سرويس دريافت پيام كوتاه "), bitError, 10);
        c.op.SetStatusText(QStringLiteral("خطا در دريافت"));
    }
}
