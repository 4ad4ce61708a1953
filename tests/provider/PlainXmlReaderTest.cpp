// The plain XML reader against the general one (QXmlStreamReader). Wherever the plain reader
// reads a document, the general one reads the same tree; the documents it is meant for (every
// answer the provider simulator gives, and the plain forms of XML listed below) it reads
// itself; every document the general one refuses it gives up on, so that ReadXmlTree refuses it
// with the general reader's error text.
#include "common/SoapTreeText.h"
#include "provider/soap/PlainXmlReader.h"
#include "provider/soap/SoapCodec.h"
#include "provider/soap/StreamXmlReader.h"
#include "util/Errors.h"

#include "SimProvider.h"
#include "SimServices.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

// Copies the view's bytes by data and length, so a NUL inside the document (the cases written with
// the sv suffix) stays part of it instead of ending it.
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// What the general reader makes of the document: its tree or its error text.
struct Streamed {
    // Set when the general reader reads the document; error is then empty. When it refuses, tree
    // is empty and error holds the refusal text.
    std::optional<SoapNode> tree;
    QString error;
};

// Only ProviderCallError is turned into an error text; any other exception from ReadStreamXmlTree
// leaves this function and fails the test that called it.
Streamed readStreamed(const QByteArray& xml)
{
    try {
        return {ReadStreamXmlTree(xml), {}};
    } catch (const ProviderCallError& e) {
        return {std::nullopt, e.text()};
    }
}

// Where the plain reader reads a tree, the general one reads the same. Returns whether the
// plain reader read it.
bool expectSameTreeOrGivenUp(const QByteArray& xml)
{
    // An empty result means the plain reader gave up, which is allowed here; whether giving up was
    // expected is left to the caller.
    const std::optional<SoapNode> plain = ReadPlainXmlTree(xml);
    if (!plain)
        return false;
    const Streamed streamed = readStreamed(xml);
    // The plain reader accepted a document that is not XML. This still returns true, so a caller
    // counting reads or expecting a read sees it as read as well as failed.
    if (!streamed.tree) {
        ADD_FAILURE() << "read a document the general reader refuses (" << streamed.error.toStdString() << "):\n"
                      << SoapTreeText(*plain);
        return true;
    }
    // Trees are compared with SoapNode's ==, and both are printed through SoapTreeText so a
    // difference can be found by eye.
    EXPECT_TRUE(*plain == *streamed.tree) << "plain:\n"
                                          << SoapTreeText(*plain) << "\ngeneral:\n"
                                          << SoapTreeText(*streamed.tree);
    return true;
}

// ---- every answer and description the simulator gives

QList<QByteArray> simulatorDocuments()
{
    SimProvider sim(QStringLiteral(TESSALY_SOURCE_DIR "/tools/provider-sim/demo-scenario.json"), QString(), 8093);
    // Persian letters and digits and a half-space, so every request and answer carries multi-byte
    // UTF-8 text.
    const QString persian = QString::fromUtf8(u8"پیام آزمایشی ۱۲۳ با نیم‌فاصله");
    QList<QByteArray> documents;
    for (const char* path : {"/WebService/SMSService2.asmx", "/WebService/V8/BoxService.asmx",
             "/WebService/InboxService.asmx"}) {
        // The result is dereferenced below without a check, so each path in the list must be one
        // that ServiceForPath knows.
        const SimService* service = ServiceForPath(path);
        SimRequest description;
        description.method = "GET";
        description.path = path;
        // A GET marked as a description query asks the simulator for the service description; it
        // is the first document added for each path.
        description.wsdlQuery = true;
        description.host = "127.0.0.1:8093";
        documents.append(sim.Handle(description).body);
        // An operation the service does not have is added, so the simulator's answer to an unknown
        // operation is read as well.
        for (const QString& op : service->operations + QStringList {"NoSuchOperation"}) {
            // Arrays of 1, 11 and 89 items. Each path adds one description plus two documents for
            // each operation and each length, so an operation list of n gives 1 + (n + 1) × 3 × 2
            // documents.
            for (int numbers : {1, 11, 89}) {
                QStringList mobiles;
                QList<qint64> checking, ids;
                for (int i = 0; i < numbers; ++i) {
                    // For i = 0 this gives 09121000000; adding 1000000 keeps the number at seven
                    // digits after 0912 for every i used here.
                    mobiles.append(QString("0912%1").arg(1000000 + i));
                    checking.append(700 + i);
                    ids.append(5001 + i);
                }
                // Every field that any of these operations might take goes into one body, so only
                // the element name changes from one operation to the next.
                SoapNode request(op);
                request.AddText("Username", "school").AddText("Password", "pw").AddText("From", "30001234");
                request.AddStringArray("Mobile", mobiles).AddText("Message", persian).AddText("Flash", "false");
                request.AddLongArray("CheckingMessageID", checking).AddLongArray("SmsID", ids);
                request.AddLong("CheckingMessageSentID", 700).AddText("To", "30001234").AddInt("ID", 0);
                request.AddInt("Count", 10);
                SimRequest call;
                call.method = "POST";
                call.path = path;
                call.host = "127.0.0.1:8093";
                call.body = WriteSoapEnvelope(request, "http://tempuri.org/");
                // The request envelope is kept as well as the answer, so the plain reader is
                // checked on what WriteSoapEnvelope writes, not only on what the simulator sends.
                documents.append(call.body);
                documents.append(sim.Handle(call).body);
            }
        }
    }
    return documents;
}

TEST(PlainXmlReader, ReadsEveryDocumentOfTheSimulatorAsTheGeneralReaderDoes)
{
    const QList<QByteArray> documents = simulatorDocuments();
    for (const QByteArray& xml : documents) {
        // Only the first 400 bytes are traced, which keeps the output of a failure short for the
        // long documents with 89 numbers.
        SCOPED_TRACE(xml.left(400).toStdString());
        // Matching is not enough here: each of these documents must be read by the plain reader
        // itself.
        EXPECT_TRUE(expectSameTreeOrGivenUp(xml)) << "gave up on a document of the simulator";
    }
}

// Every prefix of an answer (a document cut short anywhere) and every byte of it replaced by
// one that means something to XML: the plain reader reads the same tree or gives up.
TEST(PlainXmlReader, CutOrChangedAnywhereAnAnswerIsReadTheSameOrGivenUp)
{
    SoapNode result("SendMessageResult");
    result.AddText("string", "5001").AddText("string", "No Credit");
    SoapNode body("SendMessageResponse");
    body.AddNode(result).AddNode(SoapNode("Note", QString::fromUtf8(u8"ارسال شد")));
    // The last child, Note, is marked nil, so the answer carries a nil attribute next to Persian
    // text.
    body.children.last().nil = true;
    const QByteArray answer = WriteSoapEnvelope(body, "http://tempuri.org/");
    int cutRead = 0;
    // Prefixes run from the empty document up to the whole answer, size + 1 of them in all.
    for (qsizetype n = 0; n <= answer.size(); ++n)
        cutRead += expectSameTreeOrGivenUp(answer.left(n));
    // Exactly two prefixes may be read: the whole answer and the one a byte shorter. This holds
    // only while the written envelope ends with one line feed after the root.
    EXPECT_EQ(cutRead, 2) << "only the whole answer, with and without its last line feed, is a document";

    // Markup characters, white space, NUL, an ordinary letter, a lone UTF-8 continuation byte
    // (0x80) and a two-byte lead byte with nothing after it (0xD8).
    const char replacements[] = {'<', '>', '&', '"', '\'', '/', ':', '=', ' ', '\r', '\t', '\0', '!', '?', ']', 'x',
        '\x80', '\xD8'};
    // Every byte is replaced by each of the 18 characters. The result of each check is not
    // counted, because a change can still leave a well-formed document that both readers read.
    for (qsizetype i = 0; i < answer.size(); ++i) {
        for (char r : replacements) {
            QByteArray changed = answer;
            changed[i] = r;
            SCOPED_TRACE(changed.toStdString());
            expectSameTreeOrGivenUp(changed);
        }
    }
}

// ---- plain forms of XML, the ones outside what the plain reader reads, and broken documents

enum class Plain {
    Reads,  // the plain reader reads it (the same tree as the general reader)
    GivesUp,  // it gives up; the general reader reads it its own way
    Refused,  // it gives up, and ReadXmlTree refuses it with the general reader's error text
};

// what names the case in gtest output, xml holds its bytes, and plain is what the plain reader and
// ReadXmlTree are expected to do with them.
struct Case {
    const char* what;
    std::string_view xml;
    Plain plain;
};

// A plain literal turned into a string_view ends at its first NUL, so cases that contain one use
// the sv suffix. Adjacent literals are split where a hex escape would otherwise swallow the hex
// digit after it.
const Case kCases[] = {
    // the prologue
    {"no declaration", "<a>x</a>", Plain::Reads},
    {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x</a>", Plain::Reads},
    {"declaration in single quotes, encoding in lower case, standalone",
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<a/>", Plain::Reads},
    {"declaration with white space around =", "<?xml version = \"1.0\"\tencoding\n=\r\n'Utf-8' ?><a/>", Plain::Reads},
    {"declaration without encoding", "<?xml version=\"1.0\" standalone=\"no\"?><a/>", Plain::Reads},
    {"byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", Plain::Reads},
    {"byte order mark without declaration", "\xEF\xBB\xBF<a>x</a>", Plain::Reads},
    {"byte order marks inside", "<a x=\"\xEF\xBB\xBF\xEF\xBB\xBF" "1\" y='\xEF\xBB\xBF&#xFEFF;\t'>\xEF\xBB\xBF<b>\xEF\xBB\xBF&#xFEFF;\r</b><![CDATA[\xEF\xBB\xBF]]></a>",
        Plain::Reads},
    {"comments and instructions around the root",
        "<?xml version=\"1.0\"?>\n<!-- before --><?keep this?>\n<a/>\n<!-- after - - --><?p?>\r\n ", Plain::Reads},
    {"encoding latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", Plain::GivesUp},
    {"encoding utf8 without dash", "<?xml version=\"1.0\" encoding=\"utf8\"?><a/>", Plain::GivesUp},
    {"stylesheet instruction", "<?xml-stylesheet href=\"a\"?><a/>", Plain::GivesUp},
    {"version 1.1", "<?xml version=\"1.1\"?><a/>", Plain::Refused},
    {"declaration not at the start", " <?xml version=\"1.0\"?><a/>", Plain::Refused},
    {"a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>", Plain::Refused},
    {"declaration without version", "<?xml encoding=\"utf-8\"?><a/>", Plain::Refused},
    {"standalone before encoding", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"utf-8\"?><a/>",
        Plain::Refused},
    {"standalone maybe", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", Plain::Refused},
    {"document type", "<!DOCTYPE a><a/>", Plain::Refused},
    {"document type in lower case", "<!doctype a><a/>", Plain::Refused},
    {"entity declaration", "<a><!ENTITY x \"y\"></a>", Plain::Refused},
    {"empty document", "", Plain::Refused},
    {"white space only", " \r\n", Plain::Refused},
    {"declaration only", "<?xml version=\"1.0\"?>", Plain::Refused},
    {"text before the root", "x<a/>", Plain::Refused},

    // text
    {"Persian text", "<a>\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xDB\xB1\xDB\xB2\xDB\xB3 \xE2\x80\x8C</a>", Plain::Reads},
    {"characters of four bytes", "<a>\xF0\x9F\x98\x80 &#x1F600;</a>", Plain::Reads},
    {"the five entities", "<a>&amp;&lt;&gt;&quot;&apos; x&amp;amp;</a>", Plain::Reads},
    {"character references", "<a>&#65;&#x41;&#x6f1;&#x06F1;&#0000065;&#9;&#xA;&#xD;&#xd;&#13;</a>", Plain::Reads},
    {"line ends", "<a>1\r\n2\r3\n4\r\r\n5\r</a>", Plain::Reads},
    {"a carriage return by reference stays one", "<a>1&#xD;\n2&#13;&#10;3\r&#10;</a>", Plain::Reads},
    {"CDATA sections", "<a>x<![CDATA[<&amp;>]]]]><![CDATA[]]>y<![CDATA[1\r\n2\r3]]></a>", Plain::Reads},
    {"comments and instructions inside the text", "<a>x<!-- c -->y<?p d?>z<!---->w</a>", Plain::Reads},
    {"comments beginning with > and ->", "<a>1<!-->x-->2<!--->y-->3</a>", Plain::Reads},
    {"instructions with white space only", "<a><?p ?><?q\t\r\n?></a>", Plain::Reads},
    {"brackets and greater-than", "<a>]] ] > ]&gt;</a>", Plain::Reads},
    {"characters outside ASCII that XML allows", "<a>\xC2\x85\xE2\x80\xA8\xEF\xBF\xBD\xC2\xA0</a>", Plain::Reads},
    {"white space between children everywhere",
        "<a>\r\n  <b>\r\n    <c>1</c>\r\n  </b>\t\r\n  <d/>\n</a>", Plain::Reads},
    {"text around children", "<a>1<b>2</b>3<c/>4</a>", Plain::Reads},
    {"many leading zeros", "<a>&#x0000000041;</a>", Plain::GivesUp},
    {"]]> in text", "<a>x]]>y</a>", Plain::Refused},
    {"unknown entity", "<a>&nbsp;</a>", Plain::Refused},
    {"entity without semicolon", "<a>&amp</a>", Plain::Refused},
    {"bare ampersand", "<a>a & b</a>", Plain::Refused},
    {"character reference to NUL", "<a>&#0;</a>", Plain::Refused},
    {"character reference to a control", "<a>&#x1;</a>", Plain::Refused},
    {"character reference to U+FFFE", "<a>&#xFFFE;</a>", Plain::Refused},
    {"character reference to a surrogate", "<a>&#xD800;</a>", Plain::Refused},
    {"character reference past U+10FFFF", "<a>&#x110000;</a>", Plain::Refused},
    {"character reference with capital X", "<a>&#X41;</a>", Plain::Refused},
    {"empty character reference", "<a>&#x;</a>", Plain::Refused},
    {"raw NUL", "<a>\0</a>"sv, Plain::Refused},
    {"raw control", "<a>\x01</a>", Plain::Refused},
    {"raw U+FFFE", "<a>\xEF\xBF\xBE</a>", Plain::Refused},
    {"raw U+FFFF", "<a>\xEF\xBF\xBF</a>", Plain::Refused},
    {"invalid UTF-8 byte", "<a>\xFF</a>", Plain::Refused},
    {"UTF-8 sequence cut short", "<a>\xD8</a>", Plain::Refused},
    {"UTF-8 at the very end cut short", "<a/>\xE2\x80", Plain::GivesUp},
    {"overlong UTF-8", "<a>\xC0\x80</a>", Plain::Refused},
    {"surrogate in UTF-8", "<a>\xED\xA0\x80</a>", Plain::Refused},
    {"UTF-8 past U+10FFFF", "<a>\xF4\x90\x80\x80</a>", Plain::Refused},
    {"two dashes in a comment", "<a><!-- x -- y --></a>", Plain::Refused},
    {"comment ending in a dash", "<a><!-- x ---></a>", Plain::Refused},
    {"instruction named xml inside", "<a><?xml x?></a>", Plain::Refused},
    {"instruction with a prefix", "<a><?p:q x?></a>", Plain::Refused},

    // elements and attributes
    {"empty elements", "<a><b/><c></c><d /><e\n/></a >", Plain::Reads},
    {"end tags with white space", "<a><b>x</b\r\n></a\t>", Plain::Reads},
    {"names of every kind of character", "<_a-1.b><B9.-_ x_-.9=\"1\"/></_a-1.b>", Plain::Reads},
    {"attributes with odd white space",
        "<a x = \"1\"\ty\n=\r\n'2' z='a\"b' w=\"a'b\"\r\n/>", Plain::Reads},
    {"white space in attribute values", "<a x=\"1\t2\n3\r4\r\n5\r\r\n6 \" y='\t'/>", Plain::Reads},
    {"references in attribute values", "<a x=\"&#xD;&#9;&#xA;&amp;&lt;&gt;&quot;&apos;&#x6F1;\" y=\">\"/>",
        Plain::Reads},
    {"]]> in attribute values", "<a x=\"]]>\" y=\"&amp;]]>\"/>", Plain::Reads},
    {"empty attribute value", "<a x=\"\" y=''/>", Plain::Reads},
    {"Persian attribute value", "<a x=\"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\"/>", Plain::Reads},
    {"nil in every form",
        "<a xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:n=\"urn:not-xsi\">"
        "<b i:nil=\"true\"/><c i:nil=\"1\"/><d i:nil=\"false\">x</d><e i:nil=\"0\"/><f i:nil=\"TRUE\"/>"
        "<g n:nil=\"true\"/><h nil=\"true\"/><j i:nil=\" true\"/></a>",
        Plain::Reads},
    {"nil under a redeclared prefix",
        "<a xmlns:p=\"urn:p\"><b xmlns:p=\"http://www.w3.org/2001/XMLSchema-instance\" p:nil=\"1\"/><c p:nil=\"1\"/></a>",
        Plain::Reads},
    {"prefixes redeclared in children",
        "<p:a xmlns:p=\"urn:1\" p:x=\"1\"><p:b xmlns:p=\"urn:2\" p:x=\"2\"><p:c/></p:b><p:d/></p:a>", Plain::Reads},
    {"default namespace changed and reset",
        "<a xmlns=\"urn:1\"><b xmlns=\"urn:2\"><c xmlns=\"\"><d/></c><e/></b><f/></a>", Plain::Reads},
    {"a declaration after its use in the same tag", "<p:a x=\"1\" p:y=\"2\" xmlns:p=\"urn:p\"/>", Plain::Reads},
    {"two prefixes for one namespace", "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\"><p:b/><q:c/></a>", Plain::Reads},
    {"unprefixed attributes take no default namespace", "<a xmlns=\"urn:d\" x=\"1\"><b x=\"2\"/></a>",
        Plain::Reads},
    {"names beginning with xml or xmlns", "<xmlfoo xmlbar=\"1\" xmlnsx=\"2\" XMLNS=\"3\"><xmlp:a xmlns:xmlp=\"urn:p\"/></xmlfoo>",
        Plain::Reads},
    {"a prefix of every kind of character", "<a xmlns:a-b.c_9=\"urn:p\"><a-b.c_9:x a-b.c_9:y=\"1\"/></a>", Plain::Reads},
    {"the xml prefix", "<a xml:lang=\"fa\"><xml:b/></a>", Plain::Reads},
    {"the same local name in two namespaces", "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" p:x=\"1\" q:x=\"2\"/>",
        Plain::GivesUp},
    {"a prefix declared twice in one tag", "<a xmlns:p=\"urn:1\" xmlns:p=\"urn:2\"/>", Plain::GivesUp},
    {"the xml prefix declared", "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>", Plain::GivesUp},
    {"a name outside ASCII", "<\xD9\x86\xD8\xA7\xD9\x85/>", Plain::GivesUp},
    {"undeclared element prefix", "<p:a/>", Plain::Refused},
    {"undeclared attribute prefix", "<a p:x=\"1\"/>", Plain::Refused},
    {"prefix declared in a sibling", "<a><b xmlns:p=\"urn:p\"/><p:c/></a>", Plain::Refused},
    {"prefix undeclared", "<a xmlns:p=\"\"/>", Plain::Refused},
    {"xmlns prefix on an element", "<xmlns:a/>", Plain::Refused},
    {"xmlns declared", "<a xmlns:xmlns=\"urn:x\"/>", Plain::Refused},
    {"Xmlns in another case as a prefix", "<a Xmlns:p=\"urn:p\"/>", Plain::Refused},
    {"a prefix bound to the xmlns namespace", "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>", Plain::Refused},
    {"a name with two colons", "<a:b:c xmlns:a=\"urn:a\"/>", Plain::Refused},
    {"attribute named twice", "<a x=\"1\" x=\"2\"/>", Plain::Refused},
    {"attribute named twice through two prefixes", "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:x=\"2\"/>",
        Plain::Refused},
    {"attributes without white space between", "<a x=\"1\"y=\"2\"/>", Plain::Refused},
    {"attribute without value", "<a x/>", Plain::Refused},
    {"attribute without quotes", "<a x=1/>", Plain::Refused},
    {"less-than in an attribute value", "<a x=\"<\"/>", Plain::Refused},
    {"mismatched end tag", "<a><b></a></b>", Plain::Refused},
    {"end tag with another prefix", "<p:a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\"></q:a>", Plain::Refused},
    {"space inside an empty-element tag", "<a/ >", Plain::Refused},
    {"text after the root", "<a/>x", Plain::Refused},
    {"an element after the root", "<a/><b/>", Plain::Refused},
    {"NUL after the root", "<a/>\0"sv, Plain::Refused},
    {"CDATA outside the root", "<a/><![CDATA[x]]>", Plain::Refused},

    // cut short
    {"cut in a start tag", "<a x=\"1", Plain::Refused},
    {"cut after a start tag", "<a>", Plain::Refused},
    {"cut inside a child", "<a><b>x</b>", Plain::Refused},
    {"cut in text", "<a>x", Plain::Refused},
    {"cut in an end tag", "<a></a", Plain::Refused},
    {"cut in a reference", "<a>&am", Plain::Refused},
    {"cut in a comment", "<a><!-- x", Plain::Refused},
    {"cut in a CDATA section", "<a><![CDATA[x", Plain::Refused},
    {"cut in an instruction", "<a><?p x", Plain::Refused},
};

// gtest finds this overload for Case, so a failing instance is described by its what text rather
// than by the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class PlainXmlReaderCases : public ::testing::TestWithParam<Case> { };

TEST_P(PlainXmlReaderCases, ReadsTheSameTreeOrGivesUp)
{
    const Case& c = GetParam();
    const QByteArray xml = bytes(c.xml);
    // This already reports a failure when the plain reader reads a tree that differs from the
    // general reader's tree, or one the general reader refuses.
    const bool read = expectSameTreeOrGivenUp(xml);
    EXPECT_EQ(read, c.plain == Plain::Reads) << (read ? "read" : "gave up");
    // The general reader's verdict is needed on its own here: cases that give up must still be
    // read by it, and refused cases must have its error text.
    const Streamed streamed = readStreamed(xml);
    // For Reads and GivesUp the general reader must read the document, and nothing more is
    // checked.
    if (c.plain != Plain::Refused) {
        EXPECT_TRUE(streamed.tree) << "the general reader refuses it: " << streamed.error.toStdString();
        return;
    }
    // ASSERT stops the case here, because the comparison below needs an error text from the
    // general reader.
    ASSERT_FALSE(streamed.tree) << "the general reader reads it";
    try {
        // ReadXmlTree must refuse every case marked Refused.
        ReadXmlTree(xml);
        ADD_FAILURE() << "ReadXmlTree read it";
    } catch (const ProviderCallError& e) {
        // When the error mentions a document type, its text is not compared. Every other refusal
        // must carry the general reader's error text exactly.
        if (!e.text().contains("document type")) {
            EXPECT_EQ(e.text().toStdString(), streamed.error.toStdString());
        }
    }
}

// gtest names may hold only letters, digits and underscores, so each instance is named case
// followed by its index in kCases, and the what text is shown through PrintTo.
INSTANTIATE_TEST_SUITE_P(Documents, PlainXmlReaderCases, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
