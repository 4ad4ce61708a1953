#pragma once
// The records, enumeration and arrays that travel with the provider's services.
// Optional text elements: a null QString is "not assigned" and is not written; a missing
// element reads as an empty (null) text.
#include "provider/soap/SoapCodec.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// SmsService2Soap's delivery state; travels as its name ("Comunication" with one m).
enum class MessageSentStatus {
    Indeterminate,
    SentToMobile,
    FailedToMobile,
    SentToComunicationCenter,
    FailedToComunicationCenter,
    Pending,
};

// One received message (InboxServiceSoap). To_ travels as element "To".
struct MessageReceived {
    qint32 ID = 0;
    QString From;  // optional element
    QString To_;  // optional element "To"
    QString Date;  // the provider's own text, never parsed
    QString Body;  // optional element
    qint32 CharCount = 0;
    bool IsUnicode = false;
    // In a list: empty when the record was read whole, else what could not be read (the
    // other fields are then not to be used).
    QString Unreadable;
};

// One credit entry (BoxServiceSoap).
struct Credit {
    qint32 ID = 0;
    qint32 TotalCost = 0;
    qint32 CurrentValue = 0;
    qint32 NonUnicodeMessageCost = 0;
    qint32 UnicodeMessageCost = 0;
    std::optional<QDateTime> Date;  // unset when the element is absent
    QString Description;  // optional element
};

using ArrayOfString = QStringList;
using ArrayOfLong = QList<qint64>;
using ArrayOfMessageSentStatus = QList<MessageSentStatus>;
using ArrayOfMessageReceived = QList<MessageReceived>;
using ArrayOfCredit = QList<Credit>;

QString MessageSentStatusName(MessageSentStatus value);
// Throws ProviderCallError for a name that is not one of the six values.
MessageSentStatus MessageSentStatusFromName(const QString& name);

// Element trees of the records (element name "MessageReceived" / "Credit" by default).
SoapNode MessageReceivedToNode(const MessageReceived& m, const QString& elementName = "MessageReceived");
MessageReceived MessageReceivedFromNode(const SoapNode& node);
SoapNode CreditToNode(const Credit& c, const QString& elementName = "Credit");
Credit CreditFromNode(const SoapNode& node);

ArrayOfMessageReceived ReadMessageReceivedArray(const SoapNode* node);
ArrayOfCredit ReadCreditArray(const SoapNode* node);
ArrayOfMessageSentStatus ReadMessageSentStatusArray(const SoapNode* node);
