/*
 * Implements each SmsService2 operation in three steps: build its request element with named
 * parameter children, send it through SoapBinding::call, and convert the result element to the
 * return type. The child element names are fixed strings written here and are independent of the
 * C++ parameter names, such as Message_ and Type_.
 */
#include "provider/SmsService2Soap.h"

SmsService2Soap::SmsService2Soap(THTTPRIO& rio, const QString& ns) : SoapBinding(rio, ns, "SmsService2Soap")
{
}

ArrayOfString SmsService2Soap::SendMessage(const QString& Username, const QString& Password, const QString& Number,
    const ArrayOfString& Mobile, const QString& Message_, const QString& Type_)
{
    SoapNode r("SendMessage");
    // Children are appended in the order written, so the request lists Username, Password, Number,
    // Mobile, Message and Type in that order. Number goes out as text here.
    r.AddText("Username", Username).AddText("Password", Password).AddText("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("Message", Message_).AddText("Type", Type_);
    return callForStrings(r);
}

QString SmsService2Soap::GetRemainingCredit(const QString& Username, const QString& Password)
{
    SoapNode r("GetRemainingCredit");
    r.AddText("Username", Username).AddText("Password", Password);
    // The result element's text is returned as it arrives, unlike GetRemainingCreditEx, which
    // reads it as an integer.
    return call(r).text;
}

qint32 SmsService2Soap::GetRemainingCreditEx(const QString& Username, const QString& Password)
{
    SoapNode r("GetRemainingCreditEx");
    r.AddText("Username", Username).AddText("Password", Password);
    const SoapNode result = call(r);
    // The label tells ReadInt which result it is reading, naming the contract and the operation.
    return ReadInt(&result, "SmsService2Soap.GetRemainingCreditEx result");
}

MessageSentStatus SmsService2Soap::GetMessageStatus(qint64 MessageID)
{
    SoapNode r("GetMessageStatus");
    r.AddLong("MessageID", MessageID);
    // The status arrives as a name and MessageSentStatusFromName maps it to the enum.
    return MessageSentStatusFromName(call(r).text);
}

ArrayOfMessageSentStatus SmsService2Soap::GetMessagesStatus(const ArrayOfLong& MessageIDs)
{
    SoapNode r("GetMessagesStatus");
    r.AddLongArray("MessageIDs", MessageIDs);
    const SoapNode result = call(r);
    return ReadMessageSentStatusArray(&result);
}

QString SmsService2Soap::ChekNumber(const QString& Username, qint64 Number)
{
    SoapNode r("ChekNumber");
    // Number is sent as a long element here, whereas SendMessage sends its Number as text.
    r.AddText("Username", Username).AddLong("Number", Number);
    return call(r).text;
}

bool SmsService2Soap::ContainsNumber(const QString& Username, qint64 Number)
{
    SoapNode r("ContainsNumber");
    r.AddText("Username", Username).AddLong("Number", Number);
    // The result is read as a boolean by ReadBool, labelled with the contract and the operation.
    const SoapNode result = call(r);
    return ReadBool(&result, "SmsService2Soap.ContainsNumber result");
}
