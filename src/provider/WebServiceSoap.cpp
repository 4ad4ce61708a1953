/*
 * Implements two WebService operations the same way as SmsService2Soap: build the request element,
 * send it through SoapBinding, and read the result. Unlike SmsService2Soap's SendMessage, this
 * SendMessage sends Number as a long element rather than as text.
 */
#include "provider/WebServiceSoap.h"

WebServiceSoap::WebServiceSoap(THTTPRIO& rio, const QString& ns) : SoapBinding(rio, ns, "WebServiceSoap")
{
}

ArrayOfString WebServiceSoap::SendMessage(const QString& Username, const QString& Password, qint64 Number,
    const ArrayOfString& Mobile, const QString& Message_, const QString& Type_)
{
    SoapNode r("SendMessage");
    r.AddText("Username", Username).AddText("Password", Password).AddLong("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("Message", Message_).AddText("Type", Type_);
    return callForStrings(r);
}

QString WebServiceSoap::GetRemainingCredit(const QString& Username, const QString& Password)
{
    SoapNode r("GetRemainingCredit");
    r.AddText("Username", Username).AddText("Password", Password);
    return call(r).text;
}
