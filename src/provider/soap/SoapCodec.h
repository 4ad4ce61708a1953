#pragma once
// SOAP 1.1 document/literal envelopes, written straight into UTF-8 and read into a small
// element tree (plain documents straight from their bytes, any other with QXmlStreamReader).
// Used by the service bindings (requests out, answers in) and by the provider simulator
// (requests in, answers out).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QDateTime;

inline constexpr const char* kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// Whether the value of an xsi:nil attribute marks its element nil (xsd:boolean: "true" or "1").
inline bool MarksNil(QStringView nilValue)
{
    return nilValue == QLatin1StringView("true") || nilValue == QLatin1StringView("1");
}

// One XML element: local name, namespace, the character data directly inside it and its
// child elements in document order. Writing puts every element of a body into one namespace
// (document/literal, qualified elements).
struct SoapNode {
    QString name;
    QString ns;
    QString text;
    QList<SoapNode> children;
    bool nil = false;  // xsi:nil="true" on the element
    QList<std::pair<QString, QString>> attributes;  // local name, value (read only)

    SoapNode() = default;
    explicit SoapNode(const QString& localName, const QString& value = QString()) : name(localName), text(value) { }
    // The same element: names, namespaces, texts, nil and attributes, all the way down.
    friend bool operator==(const SoapNode&, const SoapNode&) = default;

    // First child with this local name, or nullptr.
    const SoapNode* Child(const QString& localName) const;
    // Text of the first child with this name; a missing child reads as an empty text.
    QString ChildText(const QString& localName) const;
    // Value of the attribute with this local name; empty when absent.
    QString Attribute(const QString& localName) const;

    // Request building: one child per parameter, in call order, named by its wire name.
    SoapNode& AddText(const QString& wireName, const QString& value);
    SoapNode& AddInt(const QString& wireName, qint32 value);
    SoapNode& AddLong(const QString& wireName, qint64 value);
    SoapNode& AddBool(const QString& wireName, bool value);
    SoapNode& AddDateTime(const QString& wireName, const QDateTime& value);
    // Arrays: one child element per item, in order (<string>, <long>).
    SoapNode& AddStringArray(const QString& wireName, const QStringList& items);
    SoapNode& AddLongArray(const QString& wireName, const QList<qint64>& items);
    SoapNode& AddNode(const SoapNode& child);
};

// The whole envelope with `body` as the single element of soap:Body, every element of it in
// namespace `ns`. UTF-8, with an XML declaration.
// Texts go out exactly as given: a carriage return as a character reference (a reader would
// turn a raw one into a line feed). Characters XML 1.0 cannot carry at all (NUL, the C0
// controls other than tab, line feed and carriage return, U+FFFE, U+FFFF, a lone surrogate)
// are left out; XmlCannotCarry tells whether a text holds any.
QByteArray WriteSoapEnvelope(const SoapNode& body, const QString& ns);
bool XmlCannotCarry(const QString& text);
// An envelope holding a SOAP 1.1 fault.
QByteArray WriteSoapFault(const QString& faultCode, const QString& faultString);

// Reads an envelope and returns the first element inside soap:Body (a Fault element when the
// answer is a fault). Throws ProviderCallError when the text is not a readable envelope, and
// refuses any document that carries a DTD (and with it any entity declaration) without
// expanding it.
SoapNode ReadSoapEnvelope(const QByteArray& xml);
// Reads any XML document into a tree (root element), with the same DTD refusal.
SoapNode ReadXmlTree(const QByteArray& xml);

bool IsSoapFault(const SoapNode& bodyElement);
// "faultcode: faultstring" of a SOAP 1.1 fault (or code and reason of a SOAP 1.2 fault).
QString SoapFaultText(const SoapNode& fault);

// XML Schema values. `what` names the value in the error text. A missing node reads as the
// type's empty value (0, false, empty text); a present node with text that is not a value of
// its type throws ProviderCallError.
QString ReadText(const SoapNode* node);
qint32 ReadInt(const SoapNode* node, const QString& what);
qint64 ReadLong(const SoapNode* node, const QString& what);
bool ReadBool(const SoapNode* node, const QString& what);
std::optional<QDateTime> ReadDateTime(const SoapNode* node, const QString& what);
QString DateTimeText(const QDateTime& value);
// Arrays: the items are the child elements, whatever their names.
QStringList ReadStringArray(const SoapNode* node);
QList<qint64> ReadLongArray(const SoapNode* node, const QString& what);
