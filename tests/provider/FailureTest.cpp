// Every way a call can fail reaches the caller as ProviderCallError, with a text that says what
// failed and never carries the password.
#include "ChannelTestSupport.h"

#include "provider/ProviderChannels.h"
#include "provider/ProviderSession.h"
#include "provider/soap/SoapCodec.h"
#include "util/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A distinctive password sent by each failing call, so its absence from the error text can be
// checked.
const char* const kPassword = "Secr3tPw";
// Answers must use the namespace the Box binding expects, so it is taken from the default config.
const QString kBoxNs = ProviderConfig().BoxNamespace;

// One way of failing: `arrange` changes the server or the Box channel after the session exists,
// and expectedText must appear in the error text.
struct FailureCase {
    const char* name;
    std::function<void(CaptureServer&, THTTPRIO& box)> arrange;
    const char* expectedText;
};

// gtest calls this to print a parameter, so a failing case shows its name.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray envelope(const QString& body)
{
    // Wraps body in a SOAP 1.1 Envelope and Body with no XML declaration.
    return ("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body +
        "</soap:Body></soap:Envelope>")
        .toUtf8();
}

std::vector<FailureCase> failureCases()
{
    return {
        {"ConnectionRefused",
            [](CaptureServer&, THTTPRIO& rio) {
                // Points the Box channel's description address at a closed port, so fetching the
                // description fails; "onnect" matches both "connect" and "Connect".
                rio.WSDLLocation = QString("http://127.0.0.1:%1").arg(ClosedLocalPort()) +
                    ChannelDescriptionPath(ChannelKind::HTTPRIOV8BoxSrv);
            },
            "onnect"},
        {"EndpointRefused",
            [](CaptureServer& s, THTTPRIO&) {
                // Here the description is fetched, but it names an endpoint on a closed port, so
                // the POST fails instead.
                s.SetDescription(CaptureServer::Description(QString("http://127.0.0.1:%1").arg(ClosedLocalPort())));
            },
            "onnect"},
        {"TimeOut",
            [](CaptureServer& s, THTTPRIO& rio) {
                // The transport looks at a quiet exchange about once a second.
                s.SetAnswer(200, CaptureServer::Answer(kBoxNs, "GetMessageID", "1"), 4000);
                // The answer is held for 4000 ms while the send and receive time-outs are 150 ms,
                // leaving room for the roughly one-second check noted above.
                rio.SendTimeout = 150;
                rio.ReceiveTimeout = 150;
            },
            "timed out"},
        {"Http500", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(500, "Internal Server Error"); }, "HTTP error 500"},
        {"Http404", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(404, "Not here"); }, "HTTP error 404"},
        {"SoapFaultWith500",
            [](CaptureServer& s, THTTPRIO&) {
                // A fault sent with status 500 must report its code and string, not only the HTTP
                // status.
                s.SetAnswer(500, WriteSoapFault("soap:Server", "Server was unable to process request."));
            },
            "soap:Server: Server was unable to process request."},
        {"SoapFaultWith200",
            [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, WriteSoapFault("soap:Client", "bad input")); },
            "SOAP fault soap:Client: bad input"},
        {"UnreadableXml", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, "<soap:Envelope><soap:Body><Get"); },
            "not readable XML"},
        {"EntityDeclaration",
            [](CaptureServer& s, THTTPRIO&) {
                // The answer declares nested entities, and the reader must refuse the declaration
                // instead of expanding it.
                s.SetAnswer(200,
                    "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
                        envelope(
                            "<GetMessageIDResponse><GetMessageIDResult>&b;</GetMessageIDResult></GetMessageIDResponse>"));
            },
            "document type or entity declaration"},
        {"NotAnEnvelope",
            [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, "<html><body>proxy login</body></html>"); },
            "not a SOAP envelope"},
        {"WrongAnswerElement",
            [](CaptureServer& s, THTTPRIO&) {
                // A well-formed envelope whose body element is not GetMessageIDResponse.
                s.SetAnswer(200, envelope("<ListResponse><ListResult/></ListResponse>"));
            },
            "unexpected answer element 'ListResponse'"},
        {"DescriptionWithoutService",
            [](CaptureServer& s, THTTPRIO&) {
                // An empty definitions element, so the channel's service "BoxService" cannot be
                // found.
                s.SetDescription("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"/>");
            },
            "has no service BoxService"},
        {"DescriptionWithoutPort", [](CaptureServer& s, THTTPRIO& rio) { rio.Port = "BoxServiceSoapV9"; },
            "has no port BoxServiceSoapV9"},
        {"AnswerBeyondTheCap",
            [](CaptureServer& s, THTTPRIO&) {
                // A 9 MiB answer is over the 8 MiB cap named in the error; the next case checks
                // the same cap on the fetched description.
                s.SetAnswer(200, CaptureServer::Answer(kBoxNs, "GetMessageID", QString(9 * 1024 * 1024, QChar(u'7'))));
            },
            "exceeds the cap of 8 MiB"},
        {"DescriptionBeyondTheCap",
            [](CaptureServer& s, THTTPRIO&) {
                s.SetDescription("<definitions>" + QByteArray(9 * 1024 * 1024, ' ') + "</definitions>");
            },
            "exceeds the cap of 8 MiB"},
        {"DescriptionWithDtd",
            [](CaptureServer& s, THTTPRIO&) {
                // The DOCTYPE alone must cause the refusal; the referenced file is never the
                // point.
                s.SetDescription("<!DOCTYPE definitions SYSTEM \"file:///etc/passwd\"><definitions/>");
            },
            "document type or entity declaration"},
    };
}

class CallFailure : public ::testing::TestWithParam<FailureCase> { };

// Each case's text must start with "BoxServiceSoap.GetMessageID", name what failed, and leave out
// the password.
TEST_P(CallFailure, BecomesProviderCallError)
{
    CaptureServer server;
    // A valid default answer, so cases that only touch the description or the channel fail for
    // their own reason.
    server.SetAnswer(200, CaptureServer::Answer(kBoxNs, "GetMessageID", "77"));
    ProviderSession session(ConfigAt(server.Host()));
    // arrange runs after the session is built and before Box() is called, so changes to the
    // channel are in place when the binding is made.
    GetParam().arrange(server, session.HTTPRIOV8BoxSrv);
    try {
        session.Box().GetMessageID("user", kPassword, 1);
        FAIL() << "no error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains(GetParam().expectedText)) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(kPassword)) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith("BoxServiceSoap.GetMessageID")) << e.text().toStdString();
    }
}

// The name generator makes each case's name its test name, e.g.
// Provider/CallFailure.BecomesProviderCallError/Http404.
INSTANTIATE_TEST_SUITE_P(Provider, CallFailure, ::testing::ValuesIn(failureCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallFailure, SameChannelWorksOnceTheAnswerIsRight)
{
    CaptureServer server;
    server.SetAnswer(500, "down");
    ProviderSession session(ConfigAt(server.Host()));
    // The same binding object is reused, so a failed call must leave it usable for the next one.
    BoxServiceSoap box = session.Box();
    EXPECT_THROW(box.GetMessageID("u", "p", 1), ProviderCallError);
    server.SetAnswer(200, CaptureServer::Answer(kBoxNs, "GetMessageID", "77"));
    EXPECT_EQ(box.GetMessageID("u", "p", 1), "77");
}

// Obtaining a binding checks the description address and contacts nobody.
TEST(BindingAcquisition, RefusesMalformedHostWithoutContact)
{
    CaptureServer server;
    const std::vector<QString> bad = {
        "", "not a url", "ftp://127.0.0.1", "http://", "file:///etc/passwd", "127.0.0.1:8093", "http://exa mple.test"};
    // Each accessor must throw for each malformed host, including an empty one and one without a
    // scheme.
    for (const QString& host : bad) {
        ProviderSession session(ConfigAt(host));
        EXPECT_THROW(session.Credit(), ProviderCallError) << host.toStdString();
        EXPECT_THROW(session.Inbox(), ProviderCallError) << host.toStdString();
        EXPECT_THROW(session.Check(), ProviderCallError) << host.toStdString();
        EXPECT_THROW(session.Box(), ProviderCallError) << host.toStdString();
    }
    ProviderSession good(ConfigAt(server.Host()));
    EXPECT_NO_THROW(good.Check());
    EXPECT_NO_THROW(good.Box());
    // The empty log shows that even valid bindings were made without fetching a description.
    EXPECT_TRUE(server.Requests().empty());
}

// A channel is checked the same way whenever a binding is made over it.
TEST(BindingAcquisition, RefusesMalformedDescriptionAddressOfAChannel)
{
    const std::vector<QString> bad = {"", "not a url", "ftp://127.0.0.1/x.asmx?WSDL", "http:///WebService/x.asmx",
        "file:///etc/passwd", "127.0.0.1:8093/WebService"};
    for (const QString& address : bad) {
        THTTPRIO rio;
        rio.WSDLLocation = address;
        // Both binding types are built directly on a bare THTTPRIO, so the address check is shown
        // to happen in the binding itself, not only through a session.
        EXPECT_THROW(SmsService2Soap(rio, "http://tempuri.org/"), ProviderCallError) << address.toStdString();
        EXPECT_THROW(BoxServiceSoap(rio, "http://tempuri.org/BoxService/"), ProviderCallError) << address.toStdString();
    }
}

}  // namespace
