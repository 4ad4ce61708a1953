#pragma once
// Binding of the provider's BoxService (published under V8): sending and delivery follow-up.
#include "provider/soap/ProviderTypes.h"

class THTTPRIO;

class BoxServiceSoap {
public:
    // Obtaining the binding does not contact the provider; it throws ProviderCallError when the
    // channel's description address is not an http/https URL with a host. The binding uses the
    // channel by reference: the channel must outlive it.
    explicit BoxServiceSoap(THTTPRIO& rio);
    BoxServiceSoap(THTTPRIO& rio, const QString& ns);

    ArrayOfString SendMessage(const QString& Username, const QString& Password, const QString& Number,
                              const ArrayOfString& Mobile, const QString& Message_, const QString& Type_,
                              const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendMessageWithShamsiDate(const QString& Username, const QString& Password, const QString& Number,
                                            const ArrayOfString& Mobile, const QString& Message_, const QString& Type_,
                                            const QString& ShamsiScheduleDate, const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendMessagePeerToPeerWithShamsiDate(const QString& Username, const QString& Password,
                                                      const ArrayOfString& Number, const ArrayOfString& Mobile,
                                                      const ArrayOfString& Message_, const ArrayOfString& Type_,
                                                      const ArrayOfString& ShamsiScheduleDate,
                                                      const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendMessagePeerToPeer(const QString& Username, const QString& Password, const ArrayOfString& Number,
                                        const ArrayOfString& Mobile, const ArrayOfString& Message_,
                                        const ArrayOfString& Type_, const ArrayOfLong& CheckingMessageID);
    ArrayOfString SendBusinessCard(const QString& Username, const QString& Password, const QString& Number,
                                   const ArrayOfString& Mobile, const QString& ContactName, const QString& PhoneNumber,
                                   const QString& Type_);
    ArrayOfString SendWappush(const QString& Username, const QString& Password, const QString& Number,
                              const ArrayOfString& Mobile, const QString& Url, const QString& Description,
                              const QString& Type_);
    QString GetMessageID(const QString& Username, const QString& Password, qint64 CheckingMessageSentID);
    QString GetMessageStatus(const QString& Username, const QString& Password, const QString& SmsID);
    ArrayOfString GetMessagesStatus(const QString& Username, const QString& Password, const ArrayOfString& SmsID);
    QString GetRemainingCredit(const QString& Username, const QString& Password);
    ArrayOfCredit ListCredit(const QString& Username, const QString& Password);

private:
    ArrayOfString callForStrings(const SoapNode& request);
    SoapNode call(const SoapNode& request);
    THTTPRIO* m_rio;
    QString m_ns;
};

BoxServiceSoap GetBoxServiceSoap(THTTPRIO& rio);
