// The envelope writer puts on the wire the very bytes QXmlStreamWriter writes for the same body
// (the reference below, QXmlStreamWriter driven the way a general XML writer is), for every
// kind of text and shape a request or an answer can have.
#include "provider/soap/SoapCodec.h"

#include <gtest/gtest.h>

#include <QXmlStreamWriter>

namespace {

const char* const kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kXsdNs = "http://www.w3.org/2001/XMLSchema";

// XML 1.0's Char production, code point by code point.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// The text as a general writer puts it: runs of characters XML can carry as character data, a
// carriage return as a character reference, the rest (lone surrogates included) left out.
void referenceText(QXmlStreamWriter& w, const QString& text)
{
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            w.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const int units = pair ? 2 : 1;
        if (c == QLatin1Char('\r')) {
            flush();
            w.writeEntityReference(QStringLiteral("#xD"));
        } else if (isXmlChar(code)) {
            run += text.mid(i, units);
        }
        i += units;
    }
    flush();
}

void referenceNode(QXmlStreamWriter& w, const SoapNode& n, const QString& ns)
{
    w.writeStartElement(n.name);
    if (!ns.isEmpty())
        w.writeDefaultNamespace(ns);
    if (n.nil)
        w.writeAttribute(kXsiNs, "nil", "true");
    if (!n.text.isEmpty())
        referenceText(w, n.text);
    for (const SoapNode& c : n.children)
        referenceNode(w, c, QString());
    w.writeEndElement();
}

template<typename Inside>
QByteArray referenceEnvelope(Inside inside)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kEnvNs, "soap");
    w.writeNamespace(kXsiNs, "xsi");
    w.writeNamespace(kXsdNs, "xsd");
    w.writeStartElement(kEnvNs, "Envelope");
    w.writeStartElement(kEnvNs, "Body");
    inside(w);
    w.writeEndDocument();
    return out;
}

// Every UTF-16 code unit once, in order: lone surrogates of both kinds, one pair where the high
// ones end, the non-characters and every control.
QString everyCodeUnit()
{
    QString s;
    for (char32_t u = 0; u <= 0xFFFF; ++u)
        s += QChar(char16_t(u));
    return s;
}

// A spread of code points beyond the basic plane, each as its surrogate pair.
QString beyondTheBasicPlane()
{
    QString s;
    for (char32_t u = 0x10000; u <= 0x10FFFF; u += 0x1001)
        s += QString::fromUcs4(&u, 1);
    return s;
}

SoapNode nilNode(const QString& name, const QString& text = QString())
{
    SoapNode n(name, text);
    n.nil = true;
    return n;
}

struct BodyCase {
    const char* name;
    SoapNode body;
    QString ns;
};

std::vector<BodyCase> bodies()
{
    const QString persian = QString::fromUtf8("سلام، دانش") + QChar(0x200C) +
        QString::fromUtf8("آموز گرامی؛ کلاس فردا ۸:۳۰ برگزار می") + QChar(0x200C) + QString::fromUtf8("شود. ﷼ ۱۲۳");
    SoapNode send("SendMessage");
    send.AddText("Username", "school").AddText("Password", "p&ss<w>\"rd'").AddText("Number", "30001234");
    send.AddStringArray("Mobile", {"09120000001", "09120000002", ""}).AddText("Message", persian);
    send.AddText("Type", "1").AddLongArray("CheckingMessageID", {1, -1, 9223372036854775807LL, 0});

    SoapNode lines("SendMessage");
    lines.AddText("Message", "line 1\r\nline 2\rline 3\n\tindented\r\r\n\n");
    lines.AddText("OnlyCr", "\r");

    SoapNode controls("Controls");
    QString c0;
    for (char16_t u = 0; u < 0x20; ++u)
        c0 += QChar(u);
    controls.AddText("C0", QStringLiteral("a") + c0 + QStringLiteral("b"));
    controls.AddText("OnlyNul", QString(1, QChar(0)));
    controls.AddText("C1AndDel", QString::fromUtf16(u"\u007F\u0080\u0085\u009F\u00A0"));
    controls.AddText("NonCharacters", QString::fromUtf16(u"x\uFFFEy\uFFFFz\uFFFD\uFEFF"));
    controls.AddText("LoneHigh", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"));
    controls.AddText("LoneLow", QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b"));
    controls.AddText("Reversed", QStringLiteral("a") + QChar(0xDE00) + QChar(0xD83D) + QStringLiteral("b"));
    controls.AddText("HighAtEnd", QStringLiteral("a") + QChar(0xD83D));
    controls.AddText("TwoHighsThenLow", QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00));
    controls.AddText("Emoji", QString::fromUtf8("ok \xF0\x9F\x98\x80 \xF0\x9F\x87\xAE\xF0\x9F\x87\xB7"));

    SoapNode markup("Markup");
    markup.AddText("All", "&<>\"' &amp; &#xD; <![CDATA[x]]> ]]> <?pi?> <!-- c -->");
    markup.AddText("Spaces", "  leading and trailing  ");

    SoapNode shapes("Shapes");
    shapes.AddText("Empty", "").AddText("Null", QString()).AddNode(nilNode("Nil"));
    shapes.AddNode(nilNode("NilWithText", "x"));
    SoapNode nilParent = nilNode("NilParent");
    nilParent.AddText("child", "1");
    shapes.AddNode(nilParent);
    SoapNode mixed("Mixed", "text before");
    mixed.AddText("child", "c").AddStringArray("EmptyArray", {});
    shapes.AddNode(mixed);
    SoapNode outer("Outer");
    SoapNode middle("Middle");
    middle.AddStringArray("Strings", {"a", "", "c<d"}).AddLongArray("Longs", {7});
    middle.AddNode(SoapNode("Deepest", "\r"));
    outer.AddNode(middle).AddNode(middle);
    shapes.AddNode(outer);

    SoapNode everything("Everything");
    everything.AddText("CodeUnits", everyCodeUnit()).AddText("Supplementary", beyondTheBasicPlane());

    return {
        {"SendMessage", send, "http://tempuri.org/BoxService/"},
        {"LineEnds", lines, "http://sms.example.test/ws/"},
        {"Controls", controls, "urn:x"},
        {"Markup", markup, "http://sms.example.test/ws/"},
        {"Shapes", shapes, "http://sms.example.test/ws/"},
        {"NoNamespace", shapes, QString()},
        {"NamespaceOutsideAscii", send, QString::fromUtf8("http://پیامک.example/ws/")},
        {"EveryCodeUnit", everything, "urn:x"},
        {"EmptyBody", SoapNode("GetCredit"), "urn:x"},
    };
}

TEST(EnvelopeBytes, SameBytesAsAGeneralXmlWriter)
{
    for (const BodyCase& c : bodies()) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = referenceEnvelope([&](QXmlStreamWriter& w) { referenceNode(w, c.body, c.ns); });
        const QByteArray written = WriteSoapEnvelope(c.body, c.ns);
        EXPECT_EQ(written, expected) << written.toStdString();
    }
}

TEST(EnvelopeBytes, FaultSameBytesAsAGeneralXmlWriter)
{
    const std::vector<std::pair<QString, QString>> faults = {
        {"soap:Server", "Server was unable to process request."},
        {"soap:Client", QString::fromUtf8("پیام خوانده نشد: <x> & \"y\"")},
        {"soap:Server", "line 1\nline 2\ttab"},
    };
    for (const auto& [code, text] : faults) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray expected = referenceEnvelope([&](QXmlStreamWriter& w) {
            w.writeStartElement(kEnvNs, "Fault");
            w.writeTextElement("faultcode", code);
            w.writeTextElement("faultstring", text);
            w.writeEmptyElement("detail");
            w.writeEndElement();
        });
        EXPECT_EQ(WriteSoapFault(code, text), expected);
    }
}

// A fault's texts are written like every other text: a carriage return and an empty text come
// back as they were given.
TEST(EnvelopeBytes, FaultTextsReadBackAsGiven)
{
    for (const QString& text : {QStringLiteral("a\r\nb\rc"), QString()}) {
        const SoapNode fault = ReadSoapEnvelope(WriteSoapFault(QString(), text));
        ASSERT_TRUE(IsSoapFault(fault));
        EXPECT_EQ(fault.ChildText("faultstring"), text);
        EXPECT_EQ(fault.ChildText("faultcode"), QString());
        EXPECT_NE(fault.Child("detail"), nullptr);
    }
}

// Markup characters in the configured namespace are escaped, so the envelope stays readable and
// every element carries the namespace exactly.
TEST(EnvelopeBytes, NamespaceWithMarkupCharactersReadsBackExactly)
{
    const QString ns = QStringLiteral("http://x.test/?a=1&b=\"2\"<3>");
    SoapNode body("GetCredit");
    body.AddText("Username", "u");
    const SoapNode read = ReadSoapEnvelope(WriteSoapEnvelope(body, ns));
    EXPECT_EQ(read.name, "GetCredit");
    EXPECT_EQ(read.ns, ns);
    ASSERT_EQ(read.children.size(), 1);
    EXPECT_EQ(read.children[0].ns, ns);
}

}  // namespace
