#pragma once
// Binding of the provider's SmsService2 (credit queries and the connection check).
#include "provider/SoapBinding.h"

class SmsService2Soap : public SoapBinding {
public:
    // `ns`: the namespace of the service (SoapBinding). Throws ProviderCallError for a
    // malformed description address; the channel must outlive the binding.
    SmsService2Soap(THTTPRIO& rio, const QString& ns);

    ArrayOfString SendMessage(const QString& Username, const QString& Password, const QString& Number,
        const ArrayOfString& Mobile, const QString& Message_, const QString& Type_);
    QString GetRemainingCredit(const QString& Username, const QString& Password);
    qint32 GetRemainingCreditEx(const QString& Username, const QString& Password);
    MessageSentStatus GetMessageStatus(qint64 MessageID);
    ArrayOfMessageSentStatus GetMessagesStatus(const ArrayOfLong& MessageIDs);
    QString ChekNumber(const QString& Username, qint64 Number);
    bool ContainsNumber(const QString& Username, qint64 Number);
};

// The binding over `rio` in the namespace set by RegisterServiceNamespaces (ServiceRegistry.h).
// Kept for the callers that own their channels; ProviderSession passes its own namespace.
SmsService2Soap GetSmsService2Soap(THTTPRIO& rio);
