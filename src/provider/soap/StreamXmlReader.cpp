#include "provider/soap/StreamXmlReader.h"

#include "util/Errors.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

namespace {

// Element names and namespaces repeat (every item of an array has the same name, every element
// of a body the same namespace): the last one read is kept and shared by the elements after it.
const QString& shared(QString& last, QStringView read)
{
    if (last != read)
        last = read.toString();
    return last;
}

}  // namespace

SoapNode ReadStreamXmlTree(const QByteArray& xml)
{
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
                    n->nil = MarksNil(a.value());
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
