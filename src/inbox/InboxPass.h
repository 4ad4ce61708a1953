#pragma once
// The inbox poll: the received messages of every dedicated line, up to 100 per line and
// pass, each handed to the database's analysis procedure.
#include "gateway/PassContext.h"
#include "provider/soap/ProviderTypes.h"
#include <QSet>

class InboxPass {
public:
    explicit InboxPass(PassContext& context) : c(context) { }
    [[nodiscard]] PassEnd ReceiveInbox();

private:
    // The line's resume point: the ID of the last message taken, 0 before the first.
    int lastReceivedId(const QString& line);
    // Tells of a listed record that cannot be read, once while the provider keeps listing it.
    void reportUnreadable(const QString& line, const MessageReceived& m, QSet<QString>& seen);

    PassContext& c;
    QSet<QString> m_unreadableReported;  // as listed by the last pass, nothing older
};
