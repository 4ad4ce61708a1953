/*
 * Client-side calls to the provider's box service, each turning its arguments into one SOAP
 * request and the answer into a plain value. Every method builds a SoapNode named after the
 * operation, adds the credentials first and then one child per remaining argument, and passes it
 * to the SoapBinding base through call or callForStrings. The binding keeps no state between
 * calls, so the methods may be called in any order. Sending, status lookups and credit queries
 * share only the channel given to the constructor.
 */
#include "provider/BoxServiceSoap.h"

// The base gets the channel, the namespace and this binding's own name "BoxServiceSoap"; nothing
// more is set here.
BoxServiceSoap::BoxServiceSoap(THTTPRIO& rio, const QString& ns) : SoapBinding(rio, ns, "BoxServiceSoap")
{
}

// The single text fields Number, Message and Type go out once for the whole Mobile array.
// Parameters with a trailing underscore are written under element names without it.
ArrayOfString BoxServiceSoap::SendMessage(const QString& Username, const QString& Password, const QString& Number,
    const ArrayOfString& Mobile, const QString& Message_, const QString& Type_, const ArrayOfLong& CheckingMessageID)
{
    SoapNode r("SendMessage");
    r.AddText("Username", Username).AddText("Password", Password).AddText("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("Message", Message_).AddText("Type", Type_);
    r.AddLongArray("CheckingMessageID", CheckingMessageID);
    return callForStrings(r);
}

// Same request as SendMessage, with ShamsiScheduleDate added between Type and CheckingMessageID.
// The date is passed as text and is not checked here.
ArrayOfString BoxServiceSoap::SendMessageWithShamsiDate(const QString& Username, const QString& Password,
    const QString& Number, const ArrayOfString& Mobile, const QString& Message_, const QString& Type_,
    const QString& ShamsiScheduleDate, const ArrayOfLong& CheckingMessageID)
{
    SoapNode r("SendMessageWithShamsiDate");
    r.AddText("Username", Username).AddText("Password", Password).AddText("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("Message", Message_).AddText("Type", Type_);
    r.AddText("ShamsiScheduleDate", ShamsiScheduleDate).AddLongArray("CheckingMessageID", CheckingMessageID);
    return callForStrings(r);
}

// Peer-to-peer form: Number, Message, Type and ShamsiScheduleDate are arrays rather than single
// texts. Their lengths are not compared with each other or with Mobile before sending.
ArrayOfString BoxServiceSoap::SendMessagePeerToPeerWithShamsiDate(const QString& Username, const QString& Password,
    const ArrayOfString& Number, const ArrayOfString& Mobile, const ArrayOfString& Message_, const ArrayOfString& Type_,
    const ArrayOfString& ShamsiScheduleDate, const ArrayOfLong& CheckingMessageID)
{
    SoapNode r("SendMessagePeerToPeerWithShamsiDate");
    r.AddText("Username", Username).AddText("Password", Password).AddStringArray("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddStringArray("Message", Message_).AddStringArray("Type", Type_);
    r.AddStringArray("ShamsiScheduleDate", ShamsiScheduleDate).AddLongArray("CheckingMessageID", CheckingMessageID);
    return callForStrings(r);
}

// The peer-to-peer form above without the schedule date; its arrays are likewise sent without a
// length check.
ArrayOfString BoxServiceSoap::SendMessagePeerToPeer(const QString& Username, const QString& Password,
    const ArrayOfString& Number, const ArrayOfString& Mobile, const ArrayOfString& Message_, const ArrayOfString& Type_,
    const ArrayOfLong& CheckingMessageID)
{
    SoapNode r("SendMessagePeerToPeer");
    r.AddText("Username", Username).AddText("Password", Password).AddStringArray("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddStringArray("Message", Message_).AddStringArray("Type", Type_);
    r.AddLongArray("CheckingMessageID", CheckingMessageID);
    return callForStrings(r);
}

// Same layout as SendMessage, with the message text replaced by ContactName and PhoneNumber and
// Type moved to the end; SendWappush below uses Url and Description in their place.
ArrayOfString BoxServiceSoap::SendBusinessCard(const QString& Username, const QString& Password, const QString& Number,
    const ArrayOfString& Mobile, const QString& ContactName, const QString& PhoneNumber, const QString& Type_)
{
    SoapNode r("SendBusinessCard");
    r.AddText("Username", Username).AddText("Password", Password).AddText("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("ContactName", ContactName).AddText("PhoneNumber", PhoneNumber);
    r.AddText("Type", Type_);
    return callForStrings(r);
}

ArrayOfString BoxServiceSoap::SendWappush(const QString& Username, const QString& Password, const QString& Number,
    const ArrayOfString& Mobile, const QString& Url, const QString& Description, const QString& Type_)
{
    SoapNode r("SendWappush");
    r.AddText("Username", Username).AddText("Password", Password).AddText("Number", Number);
    r.AddStringArray("Mobile", Mobile).AddText("Url", Url).AddText("Description", Description);
    r.AddText("Type", Type_);
    return callForStrings(r);
}

// The checking id goes out as a 64-bit value through AddLong. The answer is the result node's
// text, returned unparsed.
QString BoxServiceSoap::GetMessageID(const QString& Username, const QString& Password, qint64 CheckingMessageSentID)
{
    SoapNode r("GetMessageID");
    r.AddText("Username", Username)
        .AddText("Password", Password)
        .AddLong("CheckingMessageSentID", CheckingMessageSentID);
    return call(r).text;
}

QString BoxServiceSoap::GetMessageStatus(const QString& Username, const QString& Password, const QString& SmsID)
{
    SoapNode r("GetMessageStatus");
    r.AddText("Username", Username).AddText("Password", Password).AddText("SmsID", SmsID);
    return call(r).text;
}

// Batch form of GetMessageStatus: an array of SmsID goes in and an array of strings comes back.
ArrayOfString BoxServiceSoap::GetMessagesStatus(
    const QString& Username, const QString& Password, const ArrayOfString& SmsID)
{
    SoapNode r("GetMessagesStatus");
    r.AddText("Username", Username).AddText("Password", Password).AddStringArray("SmsID", SmsID);
    return callForStrings(r);
}

// The credit comes back as text, so any parsing of the number is left to the caller.
QString BoxServiceSoap::GetRemainingCredit(const QString& Username, const QString& Password)
{
    SoapNode r("GetRemainingCredit");
    r.AddText("Username", Username).AddText("Password", Password);
    return call(r).text;
}

ArrayOfCredit BoxServiceSoap::ListCredit(const QString& Username, const QString& Password)
{
    SoapNode r("ListCredit");
    r.AddText("Username", Username).AddText("Password", Password);
    // call returns a temporary, which has no address to take. Keeping it in a named const gives
    // ReadCreditArray a pointer that stays valid while it reads.
    const SoapNode result = call(r);
    return ReadCreditArray(&result);
}
