#pragma once
// Binding of the provider's BoxService (published under V8): sending and delivery follow-up.
#include "provider/SoapBinding.h"

class BoxServiceSoap : public SoapBinding {
public:
    // `ns`: the namespace of the service (SoapBinding). Throws ProviderCallError for a
    // malformed description address; the channel must outlive the binding.
    BoxServiceSoap(THTTPRIO& rio, const QString& ns);

    ArrayOfString SendMessage(const QString& Username, const QString& Password, const QString& Number,
        const ArrayOfString& Mobile, const QString& Message_, const QString& Type_,
        const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendMessageWithShamsiDate(const QString& Username, const QString& Password, const QString& Number,
        const ArrayOfString& Mobile, const QString& Message_, const QString& Type_, const QString& ShamsiScheduleDate,
        const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendMessagePeerToPeerWithShamsiDate(const QString& Username, const QString& Password,
        const ArrayOfString& Number, const ArrayOfString& Mobile, const ArrayOfString& Message_,
        const ArrayOfString& Type_, const ArrayOfString& ShamsiScheduleDate, const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendMessagePeerToPeer(const QString& Username, const QString& Password, const ArrayOfString& Number,
        const ArrayOfString& Mobile, const ArrayOfString& Message_, const ArrayOfString& Type_,
        const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendBusinessCard(const QString& Username, const QString& Password, const QString& Number,
        const ArrayOfString& Mobile, const QString& ContactName, const QString& PhoneNumber, const QString& Type_);
    ArrayOfString SendWappush(const QString& Username, const QString& Password, const QString& Number,
        const ArrayOfString& Mobile, const QString& Url, const QString& Description, const QString& Type_);
    QString GetMessageID(const QString& Username, const QString& Password, qint64 CheckingMessageSentID);
    QString GetMessageStatus(const QString& Username, const QString& Password, const QString& SmsID);
    ArrayOfString GetMessagesStatus(const QString& Username, const QString& Password, const ArrayOfString& SmsID);
    QString GetRemainingCredit(const QString& Username, const QString& Password);
    ArrayOfCredit ListCredit(const QString& Username, const QString& Password);
};

// The binding over `rio` in the namespace set by RegisterServiceNamespaces (ServiceRegistry.h).
// Kept for the callers that own their channels; ProviderSession passes its own namespace.
BoxServiceSoap GetBoxServiceSoap(THTTPRIO& rio);
