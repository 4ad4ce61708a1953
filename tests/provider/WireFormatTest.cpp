// The requests the bindings put on the wire, element by element, captured by a real server.
#include "ChannelTestSupport.h"

#include "provider/ProviderChannels.h"
#include "provider/ProviderSession.h"
#include "util/Errors.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <functional>

namespace {

// The namespace the parameterized cases expect for the SMS bindings; the test passes it to
// configAt, so each case's `ns` must be this value or kBoxNs to match the session it builds.
const QString kSmsNs = "http://sms.example.test/ws/";
const QString kBoxNs = "http://box.example.test/v8/";

// The body element and everything under it as "path=text" lines (leaves) and "path" lines
// (elements with children), in document order. Every element under Body must be in `ns`.
QStringList flattenBody(const QByteArray& xml, const QString& ns)
{
    // Lines are collected into `out` in end-tag order, which puts children before their parent,
    // and are reordered after the loop.
    QXmlStreamReader r(xml);
    QStringList out, path;
    QString text;
    // `childFlags` holds one flag per open element under Body, telling whether that element has
    // had a child element yet; `hadChild` is the flag of the element that just ended.
    bool inBody = false, hadChild = false;
    QList<bool> childFlags;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (inBody) {
                // Body itself is not checked, because its start tag is read while `inBody` is
                // still false; only its descendants must be in `ns`.
                EXPECT_EQ(r.namespaceUri().toString(), ns) << "element " << r.name().toString().toStdString();
                // The list is empty only for Body's direct child, which has no parent flag to set.
                if (!childFlags.isEmpty())
                    childFlags.last() = true;
                path.append(r.name().toString());
                childFlags.append(false);
                // Whitespace or text before this child is dropped, so a leaf's text is only what
                // lies inside it.
                text.clear();
            } else if (r.name() == QLatin1String("Body")) {
                inBody = true;
            }
        } else if (r.isCharacters() && inBody) {
            text += r.text();
        } else if (r.isEndElement() && inBody) {
            // Body's end tag comes with an empty path, since every child was popped at its own
            // end; any elements after it are ignored.
            if (r.name() == QLatin1String("Body") && path.isEmpty())
                break;
            hadChild = childFlags.takeLast();
            // Example: `<Op><A>x</A><B><s>1</s></B></Op>` yields "Op/A=x", "Op/B/s=1", "Op/B",
            // "Op".
            out.append(hadChild ? path.join('/') : path.join('/') + "=" + text);
            path.removeLast();
            text.clear();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    // Parents end after their children: put each parent before its first child.
    QStringList ordered;
    for (const QString& line : out) {
        if (line.contains('='))
            ordered.append(line);
        else {
            int firstChild = static_cast<int>(ordered.size());
            // Walks back over the contiguous run of lines under `line`. With the example above,
            // "Op/B" goes before "Op/B/s=1" at index 1, and "Op" goes to index 0, giving "Op",
            // "Op/A=x", "Op/B", "Op/B/s=1".
            for (int i = static_cast<int>(ordered.size()) - 1; i >= 0 && ordered[i].startsWith(line + "/"); --i)
                firstChild = i;
            ordered.insert(firstChild, line);
        }
    }
    return ordered;
}

// One request shape: `call` drives the session's binding, and `expected` is the flattened Body of
// the POST it must produce.
struct WireCase {
    const char* name;
    ChannelKind channel;
    QString ns;
    QString op;
    std::function<void(ProviderSession&)> call;
    QStringList expected;
};

// gtest prints a parameter through this, so failures show the case name.
void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

class WireFormat : public ::testing::TestWithParam<WireCase> { };

// Keeps everything ConfigAt gives for the host and only replaces the two binding namespaces.
ProviderConfig configAt(const QString& host, const QString& smsNs, const QString& boxNs)
{
    ProviderConfig config = ConfigAt(host);
    config.SmsNamespace = smsNs;
    config.BoxNamespace = boxNs;
    return config;
}

std::vector<WireCase> wireCases()
{
    return {
        {"BoxSendMessage", ChannelKind::HTTPRIOV8BoxSrv, kBoxNs, "SendMessage",
            [](ProviderSession& s) {
                // The message mixes Persian text with XML special characters. The expected line
                // holds them unescaped, because the reader decodes the entities, so this checks
                // that they are escaped and survive the round trip.
                s.Box().SendMessage("user1", "pw1", "30001234", {"09120000001", "09120000002", "09120000003"},
                    QString::fromUtf8("سلام <&> x"), "1", {11, 12, 13});
            },
            {"SendMessage", "SendMessage/Username=user1", "SendMessage/Password=pw1", "SendMessage/Number=30001234",
                "SendMessage/Mobile", "SendMessage/Mobile/string=09120000001", "SendMessage/Mobile/string=09120000002",
                "SendMessage/Mobile/string=09120000003", QString::fromUtf8("SendMessage/Message=سلام <&> x"),
                "SendMessage/Type=1", "SendMessage/CheckingMessageID", "SendMessage/CheckingMessageID/long=11",
                "SendMessage/CheckingMessageID/long=12", "SendMessage/CheckingMessageID/long=13"}},
        {"BoxGetMessagesStatus", ChannelKind::HTTPRIOV8BoxSrv, kBoxNs, "GetMessagesStatus",
            [](ProviderSession& s) { s.Box().GetMessagesStatus("u", "p", {"5001"}); },
            {"GetMessagesStatus", "GetMessagesStatus/Username=u", "GetMessagesStatus/Password=p",
                "GetMessagesStatus/SmsID", "GetMessagesStatus/SmsID/string=5001"}},
        {"BoxGetMessageID", ChannelKind::HTTPRIOV8BoxSrv, kBoxNs, "GetMessageID",
            [](ProviderSession& s) { s.Box().GetMessageID("u", "p", 9876543210LL); },
            {"GetMessageID", "GetMessageID/Username=u", "GetMessageID/Password=p",
                "GetMessageID/CheckingMessageSentID=9876543210"}},
        {"BoxSendBusinessCard", ChannelKind::HTTPRIOV8BoxSrv, kBoxNs, "SendBusinessCard",
            [](ProviderSession& s) { s.Box().SendBusinessCard("u", "p", "3000", {"0912"}, "Ali", "021", "2"); },
            {"SendBusinessCard", "SendBusinessCard/Username=u", "SendBusinessCard/Password=p",
                "SendBusinessCard/Number=3000", "SendBusinessCard/Mobile", "SendBusinessCard/Mobile/string=0912",
                "SendBusinessCard/ContactName=Ali", "SendBusinessCard/PhoneNumber=021", "SendBusinessCard/Type=2"}},
        {"SmsGetRemainingCredit", ChannelKind::HTTPRIO1, kSmsNs, "GetRemainingCredit",
            [](ProviderSession& s) { s.Credit().GetRemainingCredit("u", "p"); },
            {"GetRemainingCredit", "GetRemainingCredit/Username=u", "GetRemainingCredit/Password=p"}},
        {"SmsChekNumber", ChannelKind::HTTPRIOConnect, kSmsNs, "ChekNumber",
            [](ProviderSession& s) { s.Check().ChekNumber("u", 9121234567LL); },
            {"ChekNumber", "ChekNumber/Username=u", "ChekNumber/Number=9121234567"}},
        {"InboxList", ChannelKind::HTTPRIORec, kSmsNs, "List",
            [](ProviderSession& s) { s.Inbox().List("u", "p", "30001234", 41, 100); },
            {"List", "List/Username=u", "List/Password=p", "List/To=30001234", "List/ID=41", "List/Count=100"}},
        {"InboxGetHasNoTo", ChannelKind::HTTPRIORec, kSmsNs, "Get",
            [](ProviderSession& s) { s.Inbox().Get("u", "p", 7); },
            {"Get", "Get/Username=u", "Get/Password=p", "Get/ID=7"}},
        {"InboxGetPerior", ChannelKind::HTTPRIORec, kSmsNs, "GetPerior",
            [](ProviderSession& s) { s.Inbox().GetPerior("u", "p", "3000", 7); },
            {"GetPerior", "GetPerior/Username=u", "GetPerior/Password=p", "GetPerior/To=3000", "GetPerior/ID=7"}},
    };
}

TEST_P(WireFormat, RequestElementsHeadersAndAction)
{
    const WireCase& c = GetParam();
    CaptureServer server;
    // Every case gets the same answer for its own operation, with an empty result.
    server.SetAnswer(200, CaptureServer::Answer(c.ns, c.op, ""));
    ProviderSession session(configAt(server.Host(), kSmsNs, kBoxNs));
    try {
        // The call may throw after the request is sent; the captured requests are checked either
        // way.
        c.call(session);
    } catch (const std::exception&) {
        // Answers are empty on purpose; only the request matters here.
    }
    // UTF-8 header: off only on the connection check's channel.
    const bool utf8 = c.channel != ChannelKind::HTTPRIOConnect;

    const auto requests = server.Requests();
    // Exactly two requests: a GET for the channel's description, then the SOAP POST.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    // Only the part before any '?' is compared, since the captured path carries no query.
    EXPECT_EQ(QString::fromStdString(requests[0].path), ChannelDescriptionPath(c.channel).section('?', 0, 0));
    const CapturedRequest& post = requests[1];
    EXPECT_EQ(post.path, "/endpoint");
    EXPECT_EQ(post.Header("SOAPAction"), ("\"" + c.ns + c.op + "\"").toStdString());
    EXPECT_EQ(post.Header("Content-Type"), utf8 ? "text/xml; charset=utf-8" : "text/xml");
    EXPECT_TRUE(QString::fromStdString(post.Header("User-Agent")).endsWith("SOAP 1.2"));
    // The description GET must carry the same User-Agent as the POST.
    for (const CapturedRequest& r : requests)
        EXPECT_EQ(r.Header("User-Agent"), THTTPRIO::UserAgent);
    EXPECT_EQ(flattenBody(QByteArray::fromStdString(post.body), c.ns), c.expected);
}

// Each case's `name` becomes its test name.
INSTANTIATE_TEST_SUITE_P(Provider, WireFormat, ::testing::ValuesIn(wireCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireFormatChannel, UtfHeaderSwitchDecidesContentTypeOnly)
{
    CaptureServer server;
    ProviderSession session(ConfigAt(server.Host()));
    // The answer carries a result, so both calls return normally, with no try block.
    server.SetAnswer(200, CaptureServer::Answer(session.Config().BoxNamespace, "GetMessageID", "1"));
    // The binding is taken once before the switch changes, so the flag is read at call time, not
    // when the binding is made.
    BoxServiceSoap box = session.Box();
    session.HTTPRIOV8BoxSrv.UseUTF8InHeader = false;
    box.GetMessageID("u", "p", 1);
    session.HTTPRIOV8BoxSrv.UseUTF8InHeader = true;
    box.GetMessageID("u", "p", 1);
    const auto posts = server.Posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].Header("Content-Type"), "text/xml");
    EXPECT_EQ(posts[1].Header("Content-Type"), "text/xml; charset=utf-8");
    // Bodies match, so the switch changes only the header.
    EXPECT_EQ(posts[0].body, posts[1].body);
    // One GET plus two POSTs.
    EXPECT_EQ(server.Requests().size(), 3u) << "the description is fetched once";
}

TEST(WireFormatChannel, BeforeExecuteHookSeesTheRequest)
{
    CaptureServer server;
    ProviderSession session(ConfigAt(server.Host()));
    const QString ns = session.Config().SmsNamespace;
    server.SetAnswer(200, CaptureServer::Answer(ns, "GetRemainingCredit", "5"));
    QString seenAction;
    // The hook also gets the request body by reference; only the action is recorded here.
    session.HTTPRIO1.OnBeforeExecute = [&](const QString& action, QByteArray&) { seenAction = action; };
    EXPECT_EQ(session.Credit().GetRemainingCredit("u", "p"), "5");
    // The action seen by the hook has no quotes, unlike the SOAPAction header.
    EXPECT_EQ(seenAction, ns + "GetRemainingCredit");
}

// Each session's bindings speak in that session's namespaces, whatever other sessions use.
TEST(WireFormatNamespaces, TwoSessionsInOneProcessKeepTheirOwn)
{
    CaptureServer server;
    ProviderSession first(configAt(server.Host(), "http://first.test/sms/", "http://first.test/box/"));
    // Taken before the second session exists, so this binding must keep the first session's
    // namespaces after another session is built.
    SmsService2Soap firstCredit = first.Credit();
    ProviderSession second(configAt(server.Host(), "http://second.test/sms/", "http://second.test/box/"));

    // Only the requests matter: every answer is the wrong one and each call fails after sending.
    const std::vector<std::function<void()>> calls = {
        [&] { firstCredit.GetRemainingCredit("u", "p"); },
        [&] { second.Credit().GetRemainingCredit("u", "p"); },
        [&] { first.Box().GetRemainingCredit("u", "p"); },
        [&] { second.Inbox().GetCount("u", "p", "3000", 0); },
        [&] { second.Box().GetRemainingCredit("u", "p"); },
        [&] { first.Check().GetRemainingCredit("u", "p"); },
    };
    // The answer is for a different namespace and operation, so every call raises
    // ProviderCallError after its POST is captured.
    server.SetAnswer(200, CaptureServer::Answer("urn:none", "Nothing", ""));
    for (const auto& call : calls)
        EXPECT_THROW(call(), ProviderCallError);

    const std::vector<std::pair<QString, QString>> expected = {
        {"http://first.test/sms/", "GetRemainingCredit"},
        {"http://second.test/sms/", "GetRemainingCredit"},
        {"http://first.test/box/", "GetRemainingCredit"},
        {"http://second.test/sms/", "GetCount"},
        {"http://second.test/box/", "GetRemainingCredit"},
        {"http://first.test/sms/", "GetRemainingCredit"},
    };
    const auto posts = server.Posts();
    ASSERT_EQ(posts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [ns, op] = expected[i];
        EXPECT_EQ(posts[i].Header("SOAPAction"), ("\"" + ns + op + "\"").toStdString()) << i;
        // flattenBody also checks that every element is in this session's namespace; its first
        // line is the operation element. Note that Check() uses the SMS namespace and Box() the
        // box one.
        EXPECT_EQ(flattenBody(QByteArray::fromStdString(posts[i].body), ns).value(0), op) << i;
    }
}

}  // namespace
