#include "provider/soap/SoapCodec.h"

#include "util/Errors.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const char* const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

bool carriesDtd(const QByteArray& xml)
{
    // A quick look before parsing; the reader below refuses a DTD token as well.
    return xml.contains("<!DOCTYPE") || xml.contains("<!doctype") || xml.contains("<!ENTITY");
}

// Element names and namespaces repeat (every item of an array has the same name, every element
// of a body the same namespace): the last one read is kept and shared by the elements after it.
const QString& shared(QString& last, QStringView read)
{
    if (last != read)
        last = read.toString();
    return last;
}

QString shortened(const QString& text)
{
    return text.size() > 60 ? text.left(60) + "..." : text;
}

}  // namespace

const SoapNode* SoapNode::Child(const QString& localName) const
{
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
    QXmlStreamReader r(xml);
    SoapNode root;
    bool rootRead = false;
    // The open elements, innermost last. Each is the last child of the one before it and only
    // the innermost gains children, so none of them moves while it is open.
    QVarLengthArray<SoapNode*, 16> open;
    QString name, ns;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            throw ProviderCallError("the XML carries a document type or entity declaration; refused");
        case QXmlStreamReader::EntityReference:
            throw ProviderCallError(QString("the XML refers to entity '%1'; refused").arg(r.name()));
        case QXmlStreamReader::StartElement: {
            SoapNode* n = open.isEmpty() ? &(root = SoapNode()) : &open.last()->children.emplaceBack();
            rootRead = true;
            n->name = shared(name, r.name());
            n->ns = shared(ns, r.namespaceUri());
            const QXmlStreamAttributes attributes = r.attributes();  // const: iterating does not copy it
            for (const QXmlStreamAttribute& a : attributes) {
                n->attributes.append({a.name().toString(), a.value().toString()});
                if (a.namespaceUri() == QLatin1StringView(kXsiNs) && a.name() == QLatin1StringView("nil"))
                    n->nil = a.value() == QLatin1StringView("true") || a.value() == QLatin1StringView("1");
            }
            open.append(n);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                open.last()->text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty())
                open.removeLast();
            break;
        default: break;
        }
    }
    if (r.hasError())
        throw ProviderCallError(QString("not readable XML (line %1, column %2: %3)")
                                    .arg(r.lineNumber())
                                    .arg(r.columnNumber())
                                    .arg(r.errorString()));
    if (!rootRead)
        throw ProviderCallError("no XML element found");
    return root;
}

SoapNode ReadSoapEnvelope(const QByteArray& xml)
{
    SoapNode env = ReadXmlTree(xml);
    if (env.name != QLatin1StringView("Envelope"))
        throw ProviderCallError(QString("not a SOAP envelope (root element '%1')").arg(env.name));
    const auto body = std::find_if(env.children.begin(), env.children.end(),
        [](const SoapNode& c) { return c.name == QLatin1StringView("Body"); });
    if (body == env.children.end())
        throw ProviderCallError("the SOAP envelope has no Body");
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
    if (!node || node->nil)
        return 0;
    bool ok = false;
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
    return value.toString(Qt::ISODateWithMs);
}

QStringList ReadStringArray(const SoapNode* node)
{
    QStringList out;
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
