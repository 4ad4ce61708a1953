#pragma once
// Binding of the provider's InboxService: the received messages of a line.
#include "provider/soap/ProviderTypes.h"

class THTTPRIO;

class InboxServiceSoap {
public:
    // As the other bindings: no contact; throws ProviderCallError for a malformed description
    // address; the channel must outlive the binding.
    explicit InboxServiceSoap(THTTPRIO& rio);
    InboxServiceSoap(THTTPRIO& rio, const QString& ns);

    MessageReceived Get(const QString& Username, const QString& Password, qint32 ID);
    MessageReceived GetNext(const QString& Username, const QString& Password, const QString& To_, qint32 ID);
    MessageReceived GetPerior(const QString& Username, const QString& Password, const QString& To_, qint32 ID);
    MessageReceived GetFirst(const QString& Username, const QString& Password, const QString& To_);
    MessageReceived GetLast(const QString& Username, const QString& Password, const QString& To_);
    qint32 GetCount(const QString& Username, const QString& Password, const QString& To_, qint32 ID);
    ArrayOfMessageReceived List(const QString& Username, const QString& Password, const QString& To_, qint32 ID,
                                qint32 Count);

private:
    SoapNode call(const SoapNode& request);
    THTTPRIO* m_rio;
    QString m_ns;
};

InboxServiceSoap GetInboxServiceSoap(THTTPRIO& rio);
