/*
 * Parses UTF-8 XML into a SoapNode tree along a fast path that accepts only a plain subset. The
 * subset has no DTD, only the five predefined entities and character references, names of ASCII
 * letters, digits, '_', '-' and '.', and an optional declaration of version 1.0 in UTF-8.
 * PlainReader moves a single pointer through the bytes. Read dispatches on the next bytes to text,
 * tags, comments, CDATA or processing instructions, while a stack of open elements gives each new
 * node its parent and the namespace bindings to drop at its end. Anything outside the subset makes
 * ReadPlainXmlTree return nullopt rather than throw.
 */
#include "provider/soap/PlainXmlReader.h"

#include "provider/soap/XmlChars.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The prefix xml is bound from the start. xmlns marks declarations and may be neither declared nor
// used as an element's prefix or name.
constexpr QByteArrayView kXmlPrefix("xml");
constexpr QByteArrayView kXmlnsName("xmlns");

const QString& xmlNamespace()
{
    // Declarations may not bind any prefix to this URI or to the xmlns one (declareNamespaces).
    static const QString ns = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    return ns;
}

const QString& xmlnsNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/2000/xmlns/");
    return ns;
}

// Only these four bytes count as white space; a form feed, for example, stops skipSpace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Builds a 256-entry table at compile time, indexed by the byte as unsigned, so bytes above 127
// look up in range and are false.
constexpr std::array<bool, 256> byteSet(std::string_view bytes)
{
    std::array<bool, 256> t {};
    for (char c : bytes)
        t[static_cast<unsigned char>(c)] = true;
    return t;
}
// ASCII only: a name containing any non-ASCII byte, or a second colon, fails and leaves the plain
// path.
constexpr auto kNameStarts = byteSet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
constexpr auto kNameChars = byteSet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789-.");
// The bytes that end a plain run of character data (one the bytes can be taken from as they
// stand) in content and in attribute values.
constexpr auto kContentStops = byteSet("<&\r]");
// In values, tab and line feed stop the plain run because they become spaces, and both quotes stop
// it because either may close the value. In content, ']' stops it so that "]]>" can be caught, and
// '\r' so that line ends can be normalised.
constexpr auto kValueStops = byteSet("<&\t\n\r\"'");

bool isNameStart(char c)
{
    return kNameStarts[static_cast<unsigned char>(c)];
}

bool isNameChar(char c)
{
    return kNameChars[static_cast<unsigned char>(c)];
}

// Returns the digit's value or -1; for example, 'b' gives 11 in base 16 and -1 in base 10.
int digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The characters of UTF-8 bytes, byte order marks at their start included (QString::fromUtf8
// drops one: inside a document it is a character like any other).
QString fromUtf8(const char* bytes, qsizetype size)
{
    // Counts the three-byte marks at the start. For example, two marks followed by "a" give two
    // U+FEFF characters followed by "a".
    qsizetype marks = 0;
    while (size - 3 * marks >= 3 && std::memcmp(bytes + 3 * marks, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes + 3 * marks, size - 3 * marks);
}

// Moves the piece in while text is still empty, so the common single run costs no copy. Runs
// separated by comments or CDATA are joined.
void appendText(QString& text, QString piece)
{
    if (text.isEmpty())
        text = std::move(piece);
    else
        text += piece;
}

// A name as it stands in the document: the whole, its prefix (empty when none) and local part.
struct QName {
    // Views into the input bytes, valid only while the document buffer lives. prefix and local are
    // slices of qualified.
    QByteArrayView qualified;
    QByteArrayView prefix;
    QByteArrayView local;
};

struct Attribute {
    QName name;
    QString value;
    bool declaration = false;  // xmlns or xmlns:prefix
};

// A namespace in scope: the prefix (empty for the default namespace) and its URI.
struct Binding {
    QByteArrayView prefix;
    QString uri;
};

struct OpenElement {
    SoapNode* node;
    QByteArrayView qualified;
    // The end tag resizes m_bindings back to this count, which drops every binding the element
    // declared.
    qsizetype bindings;  // how many bindings were in scope before its start tag
};

class PlainReader {
public:
    // The xml prefix is bound before anything is read, so xml:lang and the like resolve without a
    // declaration.
    explicit PlainReader(QByteArrayView xml) : m_p(xml.data()), m_end(xml.data() + xml.size())
    {
        m_bindings.push_back({kXmlPrefix, xmlNamespace()});
    }

    // False when the document holds anything outside the plain subset.
    bool Read(SoapNode& root);

private:
    bool at(std::string_view literal) const
    {
        // The remaining length is checked first, so the comparison never reads past the end.
        return m_end - m_p >= qsizetype(literal.size()) && std::memcmp(m_p, literal.data(), literal.size()) == 0;
    }
    // Moves past white space; whether there was any.
    bool skipSpace()
    {
        const char* start = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        return m_p != start;
    }
    // '=' with white space around it or not.
    bool readEq()
    {
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        return true;
    }
    // The position of `literal` at or after m_p, or nullptr.
    const char* find(std::string_view literal) const
    {
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const size_t at = rest.find(literal);
        return at == std::string_view::npos ? nullptr : m_p + at;
    }
    bool readNcName(QByteArrayView& name);
    bool readQName(QName& name);
    bool readDeclaration();
    bool readPseudoAttribute(QByteArrayView& key, QByteArrayView& value);
    bool readMisc();
    bool readComment();
    bool readProcessingInstruction();
    bool readStartTag(QVarLengthArray<OpenElement, 16>& open, SoapNode& root);
    bool declareNamespaces();
    bool readEndTag(QVarLengthArray<OpenElement, 16>& open);
    enum class Characters { Content, Value };
    bool readText(QString& text);
    bool readCharacters(Characters kind, char close, QString& out);
    bool readCData(QString& text);
    bool readReference(std::string& out);
    bool readAttributeValue(QString& value);
    const QString* namespaceOf(QByteArrayView prefix) const;
    QString name(QByteArrayView local);

    // The current position. Each reader method advances it past what it consumed.
    const char* m_p;
    const char* const m_end;
    // Reused across texts and values, so its capacity grows once rather than for every run.
    std::string m_decoded;  // a text or value with references or line ends, as it reads
    std::vector<Binding> m_bindings;
    QVarLengthArray<Attribute, 8> m_attributes;  // of the start tag being read
    // Holds at most 64 entries (see name()), whose views point into the document.
    std::vector<std::pair<QByteArrayView, QString>> m_names;  // local names read so far, shared
    // Tried first because consecutive elements often share a name.
    size_t m_lastName = 0;  // the one found last
};

bool PlainReader::Read(SoapNode& root)
{
    // A byte order mark at the very start is skipped; one anywhere else stays a character (see
    // fromUtf8).
    if (at("\xEF\xBB\xBF"))
        m_p += 3;
    // "<?xml" followed by white space is the declaration. "<?xml-foo" is not, and it reaches
    // readMisc, where readProcessingInstruction rejects every target beginning with xml.
    if (at("<?xml") && m_end - m_p > 5 && isSpace(m_p[5]) && !readDeclaration())
        return false;
    // The root must come next, as '<' followed by a name-start byte, so a doctype ("<!") or a
    // document with no root fails here.
    if (!readMisc() || m_end - m_p < 2 || *m_p != '<' || !isNameStart(m_p[1]))
        return false;
    QVarLengthArray<OpenElement, 16> open;
    do {
        if (m_p == m_end)
            return false;
        bool read;
        // open is never empty here: the first pass always reads the root's start tag, and the loop
        // ends as soon as the root closes.
        if (*m_p != '<')
            read = readText(open.last().node->text);
        else if (at("</"))
            read = readEndTag(open);
        else if (at("<!--"))
            read = readComment();
        else if (at("<![CDATA["))
            read = readCData(open.last().node->text);
        else if (at("<?"))
            read = readProcessingInstruction();
        else
            read = readStartTag(open, root);
        if (!read)
            return false;
    } while (!open.isEmpty());
    // After the root only white space, comments and processing instructions may follow. A second
    // root element, for example, fails because readMisc stops at it before the end.
    return readMisc() && m_p == m_end;
}

bool PlainReader::readNcName(QByteArrayView& name)
{
    const char* start = m_p;
    if (m_p == m_end || !isNameStart(*m_p))
        return false;
    // Stops at the first byte that is not a name byte, for example ':', so that readQName can take
    // the prefix.
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    name = QByteArrayView(start, m_p - start);
    return true;
}

bool PlainReader::readQName(QName& name)
{
    const char* start = m_p;
    if (!readNcName(name.local))
        return false;
    name.prefix = {};
    if (m_p < m_end && *m_p == ':') {
        ++m_p;
        // With a colon, the part read so far becomes the prefix. "soap:Body" gives prefix soap and
        // local part Body, while "a:" alone fails.
        name.prefix = name.local;
        if (!readNcName(name.local))
            return false;
    }
    name.qualified = QByteArrayView(start, m_p - start);
    return true;
}

// <?xml version="1.0" encoding="utf-8" standalone="yes"?>, encoding and standalone optional,
// in this order.
bool PlainReader::readDeclaration()
{
    // Steps over "<?xml"; the caller has already checked that white space follows.
    m_p += 5;
    enum { Version, Encoding, Standalone, Nothing } next = Version;
    for (;;) {
        const bool spaced = skipSpace();
        if (at("?>")) {
            m_p += 2;
            // A declaration without version is rejected; for example, "<?xml ?>" fails.
            return next != Version;
        }
        QByteArrayView key, value;
        // Each pseudo-attribute needs white space before it, so version="1.0"encoding="utf-8"
        // fails.
        if (!spaced || !readPseudoAttribute(key, value))
            return false;
        if (next == Version && key == "version" && value == "1.0")
            next = Encoding;
        else if (next == Encoding && key == "encoding" && qstrnicmp(value.data(), value.size(), "utf-8") == 0)
            next = Standalone;
        else if ((next == Encoding || next == Standalone) && key == "standalone" && (value == "yes" || value == "no"))
            next = Nothing;
        else
            return false;
    }
}

bool PlainReader::readPseudoAttribute(QByteArrayView& key, QByteArrayView& value)
{
    if (!readNcName(key) || !readEq())
        return false;
    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    // Either quote may open the value, and the same one must close it. The bytes between are taken
    // as they stand.
    const char quote = *m_p++;
    const char* start = m_p;
    while (m_p < m_end && *m_p != quote)
        ++m_p;
    if (m_p == m_end)
        return false;
    value = QByteArrayView(start, m_p - start);
    ++m_p;
    return true;
}

// White space, comments and processing instructions before or after the root element.
bool PlainReader::readMisc()
{
    for (;;) {
        skipSpace();
        if (at("<!--")) {
            if (!readComment())
                return false;
        } else if (at("<?")) {
            if (!readProcessingInstruction())
                return false;
        } else {
            return true;
        }
    }
}

bool PlainReader::readComment()
{
    m_p += 4;
    const char* dashes = find("--");
    // The first "--" must be followed by '>'. A comment with "--" inside, or one ending in "--->",
    // fails.
    if (!dashes || dashes + 2 == m_end || dashes[2] != '>')
        return false;
    m_p = dashes + 3;
    return true;
}

bool PlainReader::readProcessingInstruction()
{
    m_p += 2;
    QByteArrayView target;
    // Targets starting with xml in any case are refused, which covers a declaration placed after
    // the start. Only the first three bytes are compared, so a shorter target such as xm passes.
    if (!readNcName(target) || qstrnicmp(target.data(), std::min<qsizetype>(target.size(), 3), "xml", 3) == 0)
        return false;
    if (at("?>")) {
        m_p += 2;
        return true;
    }
    // Data after the target needs white space first, so "<?pi=x?>" fails.
    if (!skipSpace())
        return false;
    const char* close = find("?>");
    if (!close)
        return false;
    m_p = close + 2;
    return true;
}

bool PlainReader::readStartTag(QVarLengthArray<OpenElement, 16>& open, SoapNode& root)
{
    ++m_p;
    QName tag;
    if (!readQName(tag))
        return false;
    // All attributes are collected before the node is made because a declaration later in the tag
    // can bind the element's own prefix.
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const bool spaced = skipSpace();
        if (m_p == m_end)
            return false;
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (at("/>")) {
            m_p += 2;
            empty = true;
            break;
        }
        Attribute& a = m_attributes.emplace_back();
        // Every attribute needs white space before it, so <a b="1"c="2"> fails.
        if (!spaced || !readQName(a.name) || !readEq() || !readAttributeValue(a.value))
            return false;
        // An unprefixed xmlns declares the default namespace, and xmlns:p declares p.
        a.declaration = a.name.prefix == kXmlnsName || (a.name.prefix.isEmpty() && a.name.local == kXmlnsName);
    }

    // Kept so that the element's declarations can be dropped at its end tag, or at once for an
    // empty element.
    const qsizetype bindingsBefore = qsizetype(m_bindings.size());
    if (!declareNamespaces() || tag.prefix == kXmlnsName || tag.local == kXmlnsName)
        return false;
    const QString* ns = namespaceOf(tag.prefix);
    if (!ns)
        return false;
    // The first start tag fills root; later ones are appended to the innermost open element. The
    // stored pointers stay valid because, while an element is open, only the innermost element's
    // child list grows.
    SoapNode* n = open.isEmpty() ? &root : &open.last().node->children.emplaceBack();
    n->name = name(tag.local);
    n->ns = *ns;
    for (qsizetype i = 0; i < m_attributes.size(); ++i) {
        const Attribute& a = m_attributes[i];
        if (a.declaration)
            continue;
        // An unprefixed attribute named xmlns is a declaration and was skipped above. Reaching
        // this line means a prefixed one such as p:xmlns, which is refused.
        if (a.name.local == kXmlnsName)
            return false;
        for (qsizetype j = 0; j < i; ++j)
            if (!m_attributes[j].declaration && m_attributes[j].name.local == a.name.local)
                return false;  // named twice (or the same local name in two namespaces: left to the general way)
        // Unprefixed attributes get no namespace, not the default one.
        const QString* attributeNs = a.name.prefix.isEmpty() ? nullptr : namespaceOf(a.name.prefix);
        if (!a.name.prefix.isEmpty() && !attributeNs)
            return false;
        n->attributes.append({name(a.name.local), a.value});
        // Only an attribute named nil in namespace kXsiNs sets the node's nil flag, through
        // MarksNil.
        if (attributeNs && *attributeNs == QLatin1StringView(kXsiNs) && a.name.local == "nil")
            n->nil = MarksNil(a.value);
    }
    // An empty element closes at once, so its declarations leave scope now. Otherwise the element
    // is pushed with the binding count to restore later.
    if (empty)
        m_bindings.resize(size_t(bindingsBefore));
    else
        open.append({n, tag.qualified, bindingsBefore});
    return true;
}

// The start tag's xmlns and xmlns:prefix attributes into scope.
bool PlainReader::declareNamespaces()
{
    const size_t before = m_bindings.size();
    for (const Attribute& a : m_attributes) {
        if (!a.declaration)
            continue;
        // For xmlns the prefix is empty, meaning the default namespace; for xmlns:p it is p.
        const QByteArrayView prefix = a.name.prefix.isEmpty() ? QByteArrayView() : a.name.local;
        // Refused: binding xml or xmlns, giving a prefix an empty value, and binding any prefix to
        // the xml or xmlns URI. xmlns="" is allowed and puts unprefixed elements in no namespace.
        if (prefix == kXmlPrefix || prefix == kXmlnsName || (!prefix.isEmpty() && a.value.isEmpty())
            || a.value == xmlNamespace() || a.value == xmlnsNamespace())
            return false;
        // Only this tag's own bindings are compared. Redeclaring an ancestor's prefix is accepted,
        // but declaring one prefix twice in the same tag fails.
        for (size_t i = before; i < m_bindings.size(); ++i)
            if (m_bindings[i].prefix == prefix)
                return false;
        m_bindings.push_back({prefix, a.value});
    }
    return true;
}

bool PlainReader::readEndTag(QVarLengthArray<OpenElement, 16>& open)
{
    m_p += 2;
    QName tag;
    // The end tag must repeat the open element's qualified name byte for byte. <a:x> closed by
    // </b:x> fails even when both prefixes are bound to the same URI.
    if (!readQName(tag) || tag.qualified != open.last().qualified)
        return false;
    // White space is allowed before the '>' of an end tag.
    skipSpace();
    if (m_p == m_end || *m_p != '>')
        return false;
    ++m_p;
    m_bindings.resize(size_t(open.last().bindings));
    open.removeLast();
    return true;
}

bool PlainReader::readText(QString& text)
{
    QString piece;
    if (!readCharacters(Characters::Content, '<', piece))
        return false;
    appendText(text, std::move(piece));
    return true;
}

// Characters up to `close` (left in place): references resolved, a line end read as a line
// feed in content, as a space in an attribute value (where a tab and a line feed are spaces
// too).
bool PlainReader::readCharacters(Characters kind, char close, QString& out)
{
    // The first scan stops at a stop byte. When that byte is the close byte, the run converts
    // directly with no copy into m_decoded.
    const auto& stops = kind == Characters::Content ? kContentStops : kValueStops;
    const char* start = m_p;
    while (m_p < m_end && !stops[static_cast<unsigned char>(*m_p)])
        ++m_p;
    // Input that ends before any stop byte fails.
    if (m_p == m_end)
        return false;
    if (*m_p == close) {
        out = fromUtf8(start, m_p - start);
        return true;
    }
    // Otherwise the plain part is copied and the rest is decoded byte by byte.
    m_decoded.assign(start, m_p);
    for (;;) {
        if (m_p == m_end)
            return false;
        char c = *m_p;
        if (c == close)
            break;
        // Inside a value '<' is refused, and in content "]]>" is refused. In content '<' is the
        // close byte and ends the loop one step earlier.
        if (c == '<' || (kind == Characters::Content && c == ']' && at("]]>")))
            return false;
        if (c == '&') {
            ++m_p;
            if (!readReference(m_decoded))
                return false;
            continue;
        }
        ++m_p;
        // A CR LF pair collapses to one character: a CR LF b gives "a\nb" in content and "a b" in
        // a value.
        if (c == '\r' && m_p < m_end && *m_p == '\n')
            ++m_p;
        if (c == '\r')
            c = kind == Characters::Content ? '\n' : ' ';
        else if (kind == Characters::Value && (c == '\t' || c == '\n'))
            c = ' ';
        m_decoded += c;
    }
    out = fromUtf8(m_decoded.data(), qsizetype(m_decoded.size()));
    return true;
}

bool PlainReader::readCData(QString& text)
{
    m_p += 9;
    const char* close = find("]]>");
    if (!close)
        return false;
    m_decoded.clear();
    // Inside CDATA only line ends are normalised; '&' and '<' are kept as they stand.
    for (const char* p = m_p; p < close; ++p) {
        if (*p != '\r') {
            m_decoded += *p;
        } else {
            m_decoded += '\n';
            if (p + 1 < close && p[1] == '\n')
                ++p;
        }
    }
    // Appended, so CDATA joins the text around it; a<![CDATA[<b>]]>c gives "a<b>c".
    appendText(text, fromUtf8(m_decoded.data(), qsizetype(m_decoded.size())));
    m_p = close + 3;
    return true;
}

// After '&': a predefined entity or a character reference XML 1.0 allows, appended as UTF-8.
bool PlainReader::readReference(std::string& out)
{
    if (m_p < m_end && *m_p == '#') {
        ++m_p;
        int base = 10;
        // Only a lower-case 'x' starts a hexadecimal reference, so "&#X41;" fails because 'X' is
        // not a digit.
        if (m_p < m_end && *m_p == 'x') {
            base = 16;
            ++m_p;
        }
        char32_t c = 0;
        int digits = 0;
        for (; m_p < m_end && *m_p != ';'; ++m_p) {
            const int d = digitValue(*m_p, base);
            // At most eight digits are allowed, so c stays within 32 bits. For example, "&#x41;"
            // yields 65.
            if (d < 0 || ++digits > 8)
                return false;
            c = c * char32_t(base) + char32_t(d);
        }
        // "&#;" fails for having no digits, and the code point must pass IsXmlChar.
        if (m_p == m_end || digits == 0 || !IsXmlChar(c))
            return false;
        ++m_p;
        char bytes[4];
        // WriteUtf8 returns how many of the four bytes it filled.
        out.append(bytes, WriteUtf8(bytes, c));
        return true;
    }
    // Entities are matched with their ';', so "&ampx;" fails rather than being read as '&'.
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& [entity, c] : kEntities) {
        if (at(entity)) {
            m_p += entity.size();
            out += c;
            return true;
        }
    }
    // Any other entity name leaves the plain path.
    return false;
}

bool PlainReader::readAttributeValue(QString& value)
{
    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const char quote = *m_p++;
    if (!readCharacters(Characters::Value, quote, value))
        return false;
    // Steps over the closing quote, which readCharacters leaves in place.
    ++m_p;
    return true;
}

// The URI bound to the prefix in scope (an empty one for no prefix and no default namespace),
// or nullptr when the prefix is not declared.
const QString* PlainReader::namespaceOf(QByteArrayView prefix) const
{
    // Searched from the newest binding, so an inner declaration hides an outer one with the same
    // prefix.
    for (auto b = m_bindings.rbegin(); b != m_bindings.rend(); ++b)
        if (b->prefix == prefix)
            return &b->uri;
    // An unprefixed name with no default namespace in scope gets the empty URI. An undeclared
    // prefix fails.
    static const QString none;
    return prefix.isEmpty() ? &none : nullptr;
}

// Names repeat (every item of an array has the same one): each is made once and shared.
QString PlainReader::name(QByteArrayView local)
{
    // A run of items with the same name, such as string elements, hits this slot each time and
    // shares one QString.
    if (m_lastName < m_names.size() && m_names[m_lastName].first == local)
        return m_names[m_lastName].second;
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i].first == local) {
            m_lastName = i;
            return m_names[i].second;
        }
    }
    QString text = QString::fromLatin1(local);
    // Past 64 distinct names, new ones are still returned but not remembered, which keeps the
    // linear search short.
    if (m_names.size() < 64) {
        m_lastName = m_names.size();
        m_names.emplace_back(local, text);
    }
    return text;
}

}  // namespace

std::optional<SoapNode> ReadPlainXmlTree(QByteArrayView xml)
{
    // Input that IsXmlUtf8 rejects never reaches the reader.
    if (!IsXmlUtf8(xml))
        return std::nullopt;
    SoapNode root;
    // A partly filled root is discarded on failure, so the result is either a whole tree or
    // nothing.
    if (!PlainReader(xml).Read(root))
        return std::nullopt;
    return root;
}
