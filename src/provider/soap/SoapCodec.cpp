/*
 * Builds the SoapNode element tree and reads documents and envelopes into it. Reading first
 * refuses a DTD by a byte search, then tries ReadPlainXmlTree and falls back to ReadStreamXmlTree
 * when that gives up. ReadSoapEnvelope then returns the first element inside Body. The Add*
 * methods append children and return *this, so calls chain in parameter order. The Read* helpers
 * map a missing or nil node to an empty value and throw ProviderCallError on text that is not of
 * the type.
 */
#include "provider/soap/SoapCodec.h"

#include "provider/soap/PlainXmlReader.h"
#include "provider/soap/StreamXmlReader.h"
#include "util/Errors.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace {

// This is a plain substring search over all the bytes, made before either reader runs; it matches
// only these exact spellings.
bool carriesDtd(const QByteArray& xml)
{
    // A quick look before parsing; the reader below refuses a DTD token as well.
    return xml.contains("<!DOCTYPE") || xml.contains("<!doctype") || xml.contains("<!ENTITY");
}

QString shortened(const QString& text)
{
    // For example, a 100-character text becomes its first 60 characters plus "...", which keeps
    // error messages short.
    return text.size() > 60 ? text.left(60) + "..." : text;
}

}  // namespace

const SoapNode* SoapNode::Child(const QString& localName) const
{
    // The match is on the local name alone, ignoring the namespace, and with duplicate names only
    // the first child is ever found.
    for (const SoapNode& c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

QString SoapNode::ChildText(const QString& localName) const
{
    return ReadText(Child(localName));
}

QString SoapNode::Attribute(const QString& localName) const
{
    for (const auto& [name, value] : attributes)
        if (name == localName)
            return value;
    return QString();
}

SoapNode& SoapNode::AddText(const QString& wireName, const QString& value)
{
    // The child's namespace stays empty; the writer declares the namespace once, as the default on
    // the body element.
    children.emplaceBack(wireName, value);
    return *this;
}

SoapNode& SoapNode::AddInt(const QString& wireName, qint32 value)
{
    return AddText(wireName, QString::number(value));
}

SoapNode& SoapNode::AddLong(const QString& wireName, qint64 value)
{
    return AddText(wireName, QString::number(value));
}

SoapNode& SoapNode::AddBool(const QString& wireName, bool value)
{
    return AddText(wireName, value ? "true" : "false");
}

SoapNode& SoapNode::AddDateTime(const QString& wireName, const QDateTime& value)
{
    return AddText(wireName, DateTimeText(value));
}

SoapNode& SoapNode::AddStringArray(const QString& wireName, const QStringList& items)
{
    // The reference a stays valid because nothing else is appended to this node's children while
    // it is in use.
    SoapNode& a = children.emplaceBack(wireName);
    a.children.reserve(items.size());
    const QString item = QStringLiteral("string");
    for (const QString& s : items)
        a.children.emplaceBack(item, s);
    return *this;
}

SoapNode& SoapNode::AddLongArray(const QString& wireName, const QList<qint64>& items)
{
    SoapNode& a = children.emplaceBack(wireName);
    a.children.reserve(items.size());
    const QString item = QStringLiteral("long");
    for (qint64 v : items)
        a.children.emplaceBack(item, QString::number(v));
    return *this;
}

SoapNode& SoapNode::AddNode(const SoapNode& child)
{
    children.append(child);
    return *this;
}

SoapNode ReadXmlTree(const QByteArray& xml)
{
    if (carriesDtd(xml))
        throw ProviderCallError("the XML carries a document type or entity declaration; refused");
    // The plain reader returns nullopt for anything it is unsure of, and the stream reader then
    // reads it or throws with a specific error text.
    if (std::optional<SoapNode> plain = ReadPlainXmlTree(xml))
        return std::move(*plain);
    return ReadStreamXmlTree(xml);
}

SoapNode ReadSoapEnvelope(const QByteArray& xml)
{
    SoapNode env = ReadXmlTree(xml);
    // Only the root's local name is checked, not its namespace.
    if (env.name != QLatin1StringView("Envelope"))
        throw ProviderCallError(QString("not a SOAP envelope (root element '%1')").arg(env.name));
    const auto body = std::find_if(env.children.begin(), env.children.end(),
        [](const SoapNode& c) { return c.name == QLatin1StringView("Body"); });
    if (body == env.children.end())
        throw ProviderCallError("the SOAP envelope has no Body");
    // Only the first element inside Body is returned; any later siblings are dropped.
    if (body->children.isEmpty())
        throw ProviderCallError("the SOAP Body is empty");
    return std::move(body->children.first());
}

bool IsSoapFault(const SoapNode& bodyElement)
{
    return bodyElement.name == "Fault";
}

QString SoapFaultText(const SoapNode& fault)
{
    // SOAP 1.1 children are read first, and SOAP 1.2 Code/Value and Reason/Text replace them when
    // present. For example, "soap:Client" and "Bad" give "soap:Client: Bad"; no code gives the
    // text alone; neither gives the fixed message.
    QString code = fault.ChildText("faultcode").trimmed();
    QString text = fault.ChildText("faultstring").trimmed();
    if (const SoapNode* c = fault.Child("Code"))  // SOAP 1.2
        code = c->ChildText("Value").trimmed();
    if (const SoapNode* r = fault.Child("Reason"))
        text = r->ChildText("Text").trimmed();
    if (code.isEmpty())
        return text.isEmpty() ? QString("SOAP fault without text") : text;
    return code + ": " + text;
}

QString ReadText(const SoapNode* node)
{
    return node ? node->text : QString();
}

qint32 ReadInt(const SoapNode* node, const QString& what)
{
    // A present, non-nil element with empty text is not treated as missing: toInt fails and this
    // throws.
    if (!node || node->nil)
        return 0;
    bool ok = false;
    // The number is decimal and must fit in 32 bits: " 42 " gives 42, while "2147483648" fails and
    // throws.
    const qint32 v = node->text.trimmed().toInt(&ok);
    if (!ok)
        throw ProviderCallError(QString("%1: '%2' is not an int").arg(what, shortened(node->text)));
    return v;
}

qint64 ReadLong(const SoapNode* node, const QString& what)
{
    if (!node || node->nil)
        return 0;
    bool ok = false;
    const qint64 v = node->text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ProviderCallError(QString("%1: '%2' is not a long").arg(what, shortened(node->text)));
    return v;
}

bool ReadBool(const SoapNode* node, const QString& what)
{
    if (!node || node->nil)
        return false;
    const QString t = node->text.trimmed();
    // Only the four xsd:boolean literals are accepted, case-sensitively, so "True" throws.
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    throw ProviderCallError(QString("%1: '%2' is not a boolean").arg(what, shortened(node->text)));
}

std::optional<QDateTime> ReadDateTime(const SoapNode* node, const QString& what)
{
    if (!node || node->nil)
        return std::nullopt;
    const QDateTime v = QDateTime::fromString(node->text.trimmed(), Qt::ISODateWithMs);
    if (!v.isValid())
        throw ProviderCallError(QString("%1: '%2' is not a dateTime").arg(what, shortened(node->text)));
    return v;
}

QString DateTimeText(const QDateTime& value)
{
    // This uses the same format ReadDateTime parses, so a written value reads back.
    return value.toString(Qt::ISODateWithMs);
}

QStringList ReadStringArray(const SoapNode* node)
{
    QStringList out;
    // Item element names are not checked, and each item's text is taken even when it is marked
    // nil.
    if (node)
        for (const SoapNode& c : node->children)
            out.append(c.text);
    return out;
}

QList<qint64> ReadLongArray(const SoapNode* node, const QString& what)
{
    QList<qint64> out;
    if (node)
        for (const SoapNode& c : node->children)
            out.append(ReadLong(&c, what));
    return out;
}
