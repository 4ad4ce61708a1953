#pragma once
// Binding of the provider's WebService (registered; no channel of the gateway serves it).
#include "provider/SoapBinding.h"

class WebServiceSoap : public SoapBinding {
public:
    // `ns`: the namespace of the service (SoapBinding). Throws ProviderCallError for a
    // malformed description address; the channel must outlive the binding.
    WebServiceSoap(THTTPRIO& rio, const QString& ns);

    ArrayOfString SendMessage(const QString& Username, const QString& Password, qint64 Number,
        const ArrayOfString& Mobile, const QString& Message_, const QString& Type_);
    QString GetRemainingCredit(const QString& Username, const QString& Password);
};

// The binding over `rio` in the namespace set by RegisterServiceNamespaces (ServiceRegistry.h).
// Kept for the callers that own their channels; ProviderSession passes its own namespace.
WebServiceSoap GetWebServiceSoap(THTTPRIO& rio);
