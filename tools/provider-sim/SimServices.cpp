/*
 * Keeps a fixed table of three SOAP services, each with a key, a service name, a port name, an
 * endpoint path, an operation list and a namespace flag. ServiceForPath finds an entry by request
 * path. ServiceDescription turns one entry into a WSDL 1.1 document. Both the request path and
 * each table path go through canonical before they are compared, so
 * "//WebService/SMSService2.asmx" matches "/WebService/SMSService2.asmx". The WSDL sections are
 * written in the order types, messages, portType, binding, service, and each refers to the one
 * before it by a "tns:" name built from the operation list.
 */
#include "SimServices.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <array>

namespace {

// A function-local static is built once, on first call, so the pointers that ServiceForPath hands
// out stay valid until the program exits.
const std::array<SimService, 3>& services()
{
    static const std::array<SimService, 3> list = {{
        {"sms", "SmsService2", "SmsService2Soap", "/WebService/SMSService2.asmx",
            {"SendMessage", "GetRemainingCredit", "GetRemainingCreditEx", "GetMessageStatus", "GetMessagesStatus",
                "ChekNumber", "ContainsNumber"},
            false},
        {"box", "BoxService", "BoxServiceSoap", "/WebService/V8/BoxService.asmx",
            {"SendMessage", "SendMessageWithShamsiDate", "SendMessagePeerToPeerWithShamsiDate", "SendMessagePeerToPeer",
                "SendBusinessCard", "SendWappush", "GetMessageID", "GetMessageStatus", "GetMessagesStatus",
                "GetRemainingCredit", "ListCredit"},
            true},
        {"inbox", "InboxService", "InboxServiceSoap", "/WebService/InboxService.asmx",
            {"Get", "GetNext", "GetPerior", "GetFirst", "GetLast", "GetCount", "List"}, false},
    }};
    return list;
}

// Lowercases first, then collapses each run of two or more slashes into one, so
// "//WebService//InboxService.asmx" becomes "/webservice/inboxservice.asmx".
QString canonical(const QString& path)
{
    // Static, so the pattern is compiled once rather than on every lookup.
    static const QRegularExpression slashes("/{2,}");
    QString p = path.toLower();
    p.replace(slashes, "/");
    return p;
}

}  // namespace

// A linear scan over the three entries that canonicalizes each table path on every call. It
// returns nullptr when nothing matches, and callers must check for that before dereferencing.
const SimService* ServiceForPath(const QString& path)
{
    const QString p = canonical(path);
    for (const SimService& s : services())
        if (canonical(s.path) == p)
            return &s;
    return nullptr;
}

// `ns` is used as the target namespace and as the start of every soapAction. The operation name is
// appended to it directly, with no separator added.
QByteArray ServiceDescription(const SimService& service, const QString& ns, const QString& endpoint)
{
    const QString wsdl = "http://schemas.xmlsoap.org/wsdl/";
    const QString soap = "http://schemas.xmlsoap.org/wsdl/soap/";
    const QString xs = "http://www.w3.org/2001/XMLSchema";
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // The prefixes are declared before the root element is opened, so they are emitted on
    // <wsdl:definitions>.
    w.writeNamespace(wsdl, "wsdl");
    w.writeNamespace(soap, "soap");
    w.writeNamespace(xs, "s");
    w.writeNamespace(ns, "tns");
    w.writeStartElement(wsdl, "definitions");
    w.writeAttribute("targetNamespace", ns);

    // Loose element declarations: the simulator documents names, not every type.
    w.writeStartElement(wsdl, "types");
    w.writeStartElement(xs, "schema");
    w.writeAttribute("elementFormDefault", "qualified");
    w.writeAttribute("targetNamespace", ns);
    // Each operation gets two elements, the operation name and the name plus "Response". The seven
    // operations of "sms" therefore give fourteen elements.
    for (const QString& op : service.operations)
        for (const QString& el : {op, op + "Response"}) {
            w.writeStartElement(xs, "element");
            w.writeAttribute("name", el);
            w.writeStartElement(xs, "complexType");
            w.writeStartElement(xs, "sequence");
            // An optional, unbounded xs:any with lax processing accepts any child content, so
            // requests are never rejected by the schema.
            w.writeEmptyElement(xs, "any");
            w.writeAttribute("minOccurs", "0");
            w.writeAttribute("maxOccurs", "unbounded");
            w.writeAttribute("processContents", "lax");
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        }
    // Closes <s:schema>, then <wsdl:types>.
    w.writeEndElement();
    w.writeEndElement();

    // Two messages per operation, named op + "SoapIn" and op + "SoapOut", each with one part
    // called "parameters".
    for (const QString& op : service.operations)
        for (const QString& suffix : {QString("SoapIn"), QString("SoapOut")}) {
            w.writeStartElement(wsdl, "message");
            w.writeAttribute("name", op + suffix);
            w.writeEmptyElement(wsdl, "part");
            w.writeAttribute("name", "parameters");
            // The input message points at the bare element and the output at the Response element.
            // For example, GetCount with SoapOut gives "tns:GetCountResponse".
            w.writeAttribute("element", "tns:" + op + (suffix == "SoapIn" ? "" : "Response"));
            w.writeEndElement();
        }

    // The portType's operations name their messages with the same op + suffix strings written
    // above, so these must stay in step.
    w.writeStartElement(wsdl, "portType");
    w.writeAttribute("name", service.port);
    for (const QString& op : service.operations) {
        w.writeStartElement(wsdl, "operation");
        w.writeAttribute("name", op);
        w.writeEmptyElement(wsdl, "input");
        w.writeAttribute("message", "tns:" + op + "SoapIn");
        w.writeEmptyElement(wsdl, "output");
        w.writeAttribute("message", "tns:" + op + "SoapOut");
        w.writeEndElement();
    }
    w.writeEndElement();

    // The binding reuses the port name and refers to the portType through "tns:" + port.
    w.writeStartElement(wsdl, "binding");
    w.writeAttribute("name", service.port);
    w.writeAttribute("type", "tns:" + service.port);
    w.writeEmptyElement(soap, "binding");
    w.writeAttribute("transport", "http://schemas.xmlsoap.org/soap/http");
    for (const QString& op : service.operations) {
        w.writeStartElement(wsdl, "operation");
        w.writeAttribute("name", op);
        w.writeEmptyElement(soap, "operation");
        w.writeAttribute("soapAction", ns + op);
        w.writeAttribute("style", "document");
        for (const char* dir : {"input", "output"}) {
            w.writeStartElement(wsdl, dir);
            w.writeEmptyElement(soap, "body");
            w.writeAttribute("use", "literal");
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(wsdl, "service");
    w.writeAttribute("name", service.name);
    w.writeStartElement(wsdl, "port");
    w.writeAttribute("name", service.port);
    w.writeAttribute("binding", "tns:" + service.port);
    w.writeEmptyElement(soap, "address");
    // The address comes from the caller rather than from service.path, so the description points
    // wherever the caller chooses.
    w.writeAttribute("location", endpoint);
    w.writeEndElement();
    w.writeEndElement();

    // Closes <wsdl:definitions>.
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}
