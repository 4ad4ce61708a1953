#pragma once
// What the four service bindings share: the channel they call through, the namespace of their
// service, the contract's name, and the call itself.
#include "provider/soap/ProviderTypes.h"

class THTTPRIO;

class SoapBinding {
public:
    // The namespace of the service: every request element is in it, and the SOAPAction of an
    // operation is this namespace immediately followed by the operation name.
    const QString& Namespace() const { return m_ns; }

protected:
    // Obtaining a binding does not contact the provider; it throws ProviderCallError when the
    // channel's description address is not an http/https URL with a host. The binding uses the
    // channel by reference: the channel must outlive it.
    SoapBinding(THTTPRIO& rio, const QString& ns, const char* contract);

    // Sends `request` (the operation element with its parameters) to the channel's endpoint and
    // returns the <Operation>Result element of the <Operation>Response answer (an empty node
    // when the answer has no result element). No connection, a time-out, an HTTP status other
    // than 200, a SOAP fault and an answer that cannot be read all throw ProviderCallError
    // naming the contract, the operation and the address.
    SoapNode call(const SoapNode& request);
    // The same, for operations whose result is an ArrayOfString.
    ArrayOfString callForStrings(const SoapNode& request);

private:
    // The call itself; call() tells the channel how it ended.
    SoapNode exchange(const SoapNode& request);
    THTTPRIO* m_rio;
    QString m_ns;
    const char* m_contract;
};
