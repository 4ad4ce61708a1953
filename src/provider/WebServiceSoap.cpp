#include "provider/WebServiceSoap.h"

#include "provider/ServiceRegistry.h"
#include "provider/SoapCall.h"
#include "provider/THTTPRIO.h"

WebServiceSoap::WebServiceSoap(THTTPRIO& rio) : WebServiceSoap(rio, RegisteredSmsNamespace()) {}

WebServiceSoap::WebServiceSoap(THTTPRIO& rio, const QString& ns) : m_rio(&rio), m_ns(ns)
{
    rio.CheckDescriptionAddress();
}

WebServiceSoap GetWebServiceSoap(THTTPRIO& rio)
{
    return WebServiceSoap(rio);
}

SoapNode WebServiceSoap::call(const SoapNode& request)
{
    return InvokeSoapOperation(*m_rio, m_ns, "WebServiceSoap", request);
}

ArrayOfString WebServiceSoap::SendMessage(const QString& Username, const QString& Password, qint64 Number,
                                          const ArrayOfString& Mobile, const QString& Message_, const QString& Type_)
{
    SoapNode r("SendMessage");
    r.AddText("Username", Username).AddText("Password", Password).AddLong("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("Message", Message_).AddText("Type", Type_);
    const SoapNode result = call(r);
    return ReadStringArray(&result);
}

QString WebServiceSoap::GetRemainingCredit(const QString& Username, const QString& Password)
{
    SoapNode r("GetRemainingCredit");
    r.AddText("Username", Username).AddText("Password", Password);
    return call(r).text;
}
