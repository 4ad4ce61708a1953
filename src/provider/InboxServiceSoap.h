#pragma once
// Binding of the provider's InboxService: the received messages of a line.
#include "provider/SoapBinding.h"

class InboxServiceSoap : public SoapBinding {
public:
    // `ns`: the namespace of the service (SoapBinding). Throws ProviderCallError for a
    // malformed description address; the channel must outlive the binding.
    InboxServiceSoap(THTTPRIO& rio, const QString& ns);

    MessageReceived Get(const QString& Username, const QString& Password, qint32 ID);
    MessageReceived GetNext(const QString& Username, const QString& Password, const QString& To_, qint32 ID);
    MessageReceived GetPerior(const QString& Username, const QString& Password, const QString& To_, qint32 ID);
    MessageReceived GetFirst(const QString& Username, const QString& Password, const QString& To_);
    MessageReceived GetLast(const QString& Username, const QString& Password, const QString& To_);
    qint32 GetCount(const QString& Username, const QString& Password, const QString& To_, qint32 ID);
    ArrayOfMessageReceived List(
        const QString& Username, const QString& Password, const QString& To_, qint32 ID, qint32 Count);
};

// The binding over `rio` in the namespace set by RegisterServiceNamespaces (ServiceRegistry.h).
// Kept for the callers that own their channels; ProviderSession passes its own namespace.
InboxServiceSoap GetInboxServiceSoap(THTTPRIO& rio);
