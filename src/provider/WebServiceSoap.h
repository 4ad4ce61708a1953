#pragma once
// Binding of the provider's WebService (registered; no channel of the gateway serves it).
#include "provider/soap/ProviderTypes.h"

class THTTPRIO;

class WebServiceSoap {
public:
    // As SmsService2Soap: no contact; throws ProviderCallError for a malformed description
    // address; the channel must outlive the binding.
    explicit WebServiceSoap(THTTPRIO& rio);
    WebServiceSoap(THTTPRIO& rio, const QString& ns);

    ArrayOfString SendMessage(const QString& Username, const QString& Password, qint64 Number,
                              const ArrayOfString& Mobile, const QString& Message_, const QString& Type_);
    QString GetRemainingCredit(const QString& Username, const QString& Password);

private:
    SoapNode call(const SoapNode& request);
    THTTPRIO* m_rio;
    QString m_ns;
};

WebServiceSoap GetWebServiceSoap(THTTPRIO& rio);
