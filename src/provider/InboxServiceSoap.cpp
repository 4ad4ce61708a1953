/*
 * Client-side calls to the provider's inbox service. Each method puts the credentials, then the
 * line To and any positional arguments, into a SoapNode named after the operation and sends it
 * through the SoapBinding base. Single-message operations turn the answer node into a
 * MessageReceived, GetCount reads an integer and List reads an array. No position is kept between
 * calls: the caller supplies the ID passed to GetNext, GetPerior, GetCount or List.
 */
#include "provider/InboxServiceSoap.h"

InboxServiceSoap::InboxServiceSoap(THTTPRIO& rio, const QString& ns) : SoapBinding(rio, ns, "InboxServiceSoap")
{
}

// Get alone takes no To: it fetches by ID only.
MessageReceived InboxServiceSoap::Get(const QString& Username, const QString& Password, qint32 ID)
{
    SoapNode r("Get");
    r.AddText("Username", Username).AddText("Password", Password).AddInt("ID", ID);
    return MessageReceivedFromNode(call(r));
}

MessageReceived InboxServiceSoap::GetNext(
    const QString& Username, const QString& Password, const QString& To_, qint32 ID)
{
    SoapNode r("GetNext");
    r.AddText("Username", Username).AddText("Password", Password).AddText("To", To_).AddInt("ID", ID);
    return MessageReceivedFromNode(call(r));
}

MessageReceived InboxServiceSoap::GetPerior(
    const QString& Username, const QString& Password, const QString& To_, qint32 ID)
{
    SoapNode r("GetPerior");
    r.AddText("Username", Username).AddText("Password", Password).AddText("To", To_).AddInt("ID", ID);
    return MessageReceivedFromNode(call(r));
}

MessageReceived InboxServiceSoap::GetFirst(const QString& Username, const QString& Password, const QString& To_)
{
    SoapNode r("GetFirst");
    r.AddText("Username", Username).AddText("Password", Password).AddText("To", To_);
    return MessageReceivedFromNode(call(r));
}

MessageReceived InboxServiceSoap::GetLast(const QString& Username, const QString& Password, const QString& To_)
{
    SoapNode r("GetLast");
    r.AddText("Username", Username).AddText("Password", Password).AddText("To", To_);
    return MessageReceivedFromNode(call(r));
}

// The label string is the text ReadInt is given to name this value.
qint32 InboxServiceSoap::GetCount(const QString& Username, const QString& Password, const QString& To_, qint32 ID)
{
    SoapNode r("GetCount");
    r.AddText("Username", Username).AddText("Password", Password).AddText("To", To_).AddInt("ID", ID);
    const SoapNode result = call(r);
    return ReadInt(&result, "InboxServiceSoap.GetCount result");
}

// ID and Count are sent as 32-bit integers without any check here; a zero or negative Count goes
// out as it is.
ArrayOfMessageReceived InboxServiceSoap::List(
    const QString& Username, const QString& Password, const QString& To_, qint32 ID, qint32 Count)
{
    SoapNode r("List");
    r.AddText("Username", Username).AddText("Password", Password).AddText("To", To_);
    r.AddInt("ID", ID).AddInt("Count", Count);
    // Kept as a named const so that its address can be passed to ReadMessageReceivedArray; the
    // temporary that call returns has none.
    const SoapNode result = call(r);
    return ReadMessageReceivedArray(&result);
}
