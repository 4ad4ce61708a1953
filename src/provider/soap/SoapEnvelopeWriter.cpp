// Writes envelopes straight into UTF-8 bytes: one pass over each text, no writer object, no
// intermediate UTF-16 copy.
#include "provider/soap/SoapCodec.h"
#include "provider/soap/XmlChars.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kPrologue[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                             " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
constexpr char kEpilogue[] = "</soap:Body></soap:Envelope>\n";

// The length of the XML 1.0 character at text[i] (1 or 2 code units), 0 when XML cannot carry it.
int xmlCharAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
    return IsXmlChar(c) ? 1 : 0;
}

template<qsizetype N>
char* copy(char* p, const char (&literal)[N])
{
    std::memcpy(p, literal, N - 1);
    return p + N - 1;
}

// The bytes written so far and room for more: each piece asks for the most it can take
// beforehand, so the characters themselves go straight into the buffer.
class EnvelopeBytes {
public:
    explicit EnvelopeBytes(qsizetype expected) : m_bytes(expected, Qt::Uninitialized)
    {
        m_p = m_bytes.data();
        m_end = m_p + m_bytes.size();
    }

    void Room(qsizetype most)
    {
        if (m_end - m_p < most)
            grow(most);
    }
    template<qsizetype N>
    void Put(const char (&literal)[N])
    {
        Room(N - 1);
        m_p = copy(m_p, literal);
    }
    // `text` in UTF-8 as character data (or an attribute value): &, <, > and " as entity
    // references, a carriage return as a character reference (a reader would turn a raw one
    // into a line feed), and what XML cannot carry left out.
    void PutText(QStringView text);

    qsizetype Size() const { return m_p - m_bytes.constData(); }
    void Chop(qsizetype n) { m_p -= n; }
    QByteArray Take()
    {
        m_bytes.truncate(m_p - m_bytes.constData());
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype most)
    {
        const qsizetype used = m_p - m_bytes.constData();
        m_bytes.resize(std::max(used + most, 2 * m_bytes.size()));
        m_p = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }

    QByteArray m_bytes;
    char* m_p;
    char* m_end;
};

// What each ASCII character becomes: itself, a reference, or nothing (the C0 controls other
// than tab, line feed and carriage return).
enum class Ascii : char { Copy, Reference, Drop };
constexpr std::array<Ascii, 128> kAscii = [] {
    std::array<Ascii, 128> t {};
    for (char16_t c = 0; c < 0x20; ++c)
        t[c] = Ascii::Drop;
    t['\t'] = t['\n'] = Ascii::Copy;
    t['\r'] = t['&'] = t['<'] = t['>'] = t['"'] = Ascii::Reference;
    return t;
}();

char* putReference(char* p, char16_t c)
{
    switch (c) {
    case '&': return copy(p, "&amp;");
    case '<': return copy(p, "&lt;");
    case '>': return copy(p, "&gt;");
    case '"': return copy(p, "&quot;");
    default: return copy(p, "&#xD;");
    }
}

void EnvelopeBytes::PutText(QStringView text)
{
    Room(text.size() * 6);  // the longest form of one UTF-16 unit: "&quot;"
    char* p = m_p;  // a local: stores through it cannot change it
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            i += 1;
            const Ascii kind = kAscii[u];
            if (kind == Ascii::Copy)
                *p++ = char(u);
            else if (kind == Ascii::Reference)
                p = putReference(p, u);
            continue;
        }
        const int units = xmlCharAt(text, i);
        if (units == 0) {
            i += 1;
            continue;
        }
        const char32_t c = units == 2 ? QChar::surrogateToUcs4(u, text[i + 1].unicode()) : u;
        i += units;
        p = WriteUtf8(p, c);
    }
    m_p = p;
}

// The element with its text and children; `ns` (when not empty) declared as its default
// namespace. An element with nothing inside is written as an empty-element tag.
void putElement(EnvelopeBytes& out, const SoapNode& n, QStringView ns)
{
    out.Put("<");
    out.PutText(n.name);
    if (!ns.isEmpty()) {
        out.Put(" xmlns=\"");
        out.PutText(ns);
        out.Put("\"");
    }
    if (n.nil)
        out.Put(" xsi:nil=\"true\"");
    out.Put(">");
    const qsizetype contentStart = out.Size();
    out.PutText(n.text);
    for (const SoapNode& c : n.children)
        putElement(out, c, {});
    if (out.Size() == contentStart) {
        out.Chop(1);
        out.Put("/>");
        return;
    }
    out.Put("</");
    out.PutText(n.name);
    out.Put(">");
}

}  // namespace

QByteArray WriteSoapEnvelope(const SoapNode& body, const QString& ns)
{
    EnvelopeBytes out(4096);
    out.Put(kPrologue);
    putElement(out, body, ns);
    out.Put(kEpilogue);
    return out.Take();
}

bool XmlCannotCarry(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const int n = xmlCharAt(text, i);
        if (n == 0)
            return true;
        i += n;
    }
    return false;
}

QByteArray WriteSoapFault(const QString& faultCode, const QString& faultString)
{
    EnvelopeBytes out(1024);
    out.Put(kPrologue);
    out.Put("<soap:Fault>");
    putElement(out, SoapNode(QStringLiteral("faultcode"), faultCode), {});
    putElement(out, SoapNode(QStringLiteral("faultstring"), faultString), {});
    out.Put("<detail/></soap:Fault>");
    out.Put(kEpilogue);
    return out.Take();
}
