#pragma once
// Binding of the provider's SmsService2 (credit queries and the connection check).
#include "provider/soap/ProviderTypes.h"

class THTTPRIO;

class SmsService2Soap {
public:
    // Obtaining the binding does not contact the provider; it throws ProviderCallError when the
    // channel's description address is not an http/https URL with a host. The binding uses the
    // channel by reference: the channel must outlive it.
    explicit SmsService2Soap(THTTPRIO& rio);
    SmsService2Soap(THTTPRIO& rio, const QString& ns);

    ArrayOfString SendMessage(const QString& Username, const QString& Password, const QString& Number,
                              const ArrayOfString& Mobile, const QString& Message_, const QString& Type_);
    QString GetRemainingCredit(const QString& Username, const QString& Password);
    qint32 GetRemainingCreditEx(const QString& Username, const QString& Password);
    MessageSentStatus GetMessageStatus(qint64 MessageID);
    ArrayOfMessageSentStatus GetMessagesStatus(const ArrayOfLong& MessageIDs);
    QString ChekNumber(const QString& Username, qint64 Number);
    bool ContainsNumber(const QString& Username, qint64 Number);

private:
    SoapNode call(const SoapNode& request);
    THTTPRIO* m_rio;
    QString m_ns;
};

SmsService2Soap GetSmsService2Soap(THTTPRIO& rio);
