// Every way a call can fail reaches the caller as ProviderCallError, with a text that says what
// failed and never carries the password.
#include "ChannelTestSupport.h"

#include "provider/BoxServiceSoap.h"
#include "provider/ServiceRegistry.h"
#include "provider/SmsService2Soap.h"
#include "provider/soap/SoapCodec.h"
#include "util/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const kPassword = "Secr3tPw";

struct FailureCase {
    const char* name;
    std::function<void(CaptureServer&, THTTPRIO&)> arrange;
    const char* expectedText;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray envelope(const QString& body)
{
    return ("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body +
            "</soap:Body></soap:Envelope>")
        .toUtf8();
}

std::vector<FailureCase> failureCases()
{
    return {
        {"ConnectionRefused",
         [](CaptureServer&, THTTPRIO& rio) { PointChannelAt(rio, ChannelKind::HTTPRIOV8BoxSrv, QString("http://127.0.0.1:%1").arg(ClosedLocalPort())); },
         "onnect"},
        {"EndpointRefused",
         [](CaptureServer& s, THTTPRIO&) { s.SetDescription(CaptureServer::Description(QString("http://127.0.0.1:%1").arg(ClosedLocalPort()))); },
         "onnect"},
        {"TimeOut",
         [](CaptureServer& s, THTTPRIO& rio) {
             s.SetAnswer(200, CaptureServer::Answer(kDefaultBoxNamespace, "GetMessageID", "1"), 1000);
             rio.SendTimeout = 150;
             rio.ReceiveTimeout = 150;
         },
         "timed out"},
        {"Http500", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(500, "Internal Server Error"); }, "HTTP error 500"},
        {"Http404", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(404, "Not here"); }, "HTTP error 404"},
        {"SoapFaultWith500",
         [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(500, WriteSoapFault("soap:Server", "Server was unable to process request.")); },
         "soap:Server: Server was unable to process request."},
        {"SoapFaultWith200",
         [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, WriteSoapFault("soap:Client", "bad input")); },
         "SOAP fault soap:Client: bad input"},
        {"UnreadableXml", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, "<soap:Envelope><soap:Body><Get"); }, "not readable XML"},
        {"EntityDeclaration",
         [](CaptureServer& s, THTTPRIO&) {
             s.SetAnswer(200, "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
                                  envelope("<GetMessageIDResponse><GetMessageIDResult>&b;</GetMessageIDResult></GetMessageIDResponse>"));
         },
         "document type or entity declaration"},
        {"NotAnEnvelope", [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, "<html><body>proxy login</body></html>"); }, "not a SOAP envelope"},
        {"WrongAnswerElement",
         [](CaptureServer& s, THTTPRIO&) { s.SetAnswer(200, envelope("<ListResponse><ListResult/></ListResponse>")); },
         "unexpected answer element 'ListResponse'"},
        {"DescriptionWithoutService",
         [](CaptureServer& s, THTTPRIO&) { s.SetDescription("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"/>"); },
         "has no service BoxService"},
        {"DescriptionWithoutPort",
         [](CaptureServer& s, THTTPRIO& rio) { rio.Port = "BoxServiceSoapV9"; },
         "has no port BoxServiceSoapV9"},
        {"DescriptionWithDtd",
         [](CaptureServer& s, THTTPRIO&) { s.SetDescription("<!DOCTYPE definitions SYSTEM \"file:///etc/passwd\"><definitions/>"); },
         "document type or entity declaration"},
    };
}

class CallFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CallFailure, BecomesProviderCallError)
{
    CaptureServer server;
    server.SetAnswer(200, CaptureServer::Answer(kDefaultBoxNamespace, "GetMessageID", "77"));
    THTTPRIO rio;
    PointChannelAt(rio, ChannelKind::HTTPRIOV8BoxSrv, server.Host());
    GetParam().arrange(server, rio);
    try {
        BoxServiceSoap(rio).GetMessageID("user", kPassword, 1);
        FAIL() << "no error";
    } catch (const ProviderCallError& e) {
        EXPECT_TRUE(e.text().contains(GetParam().expectedText)) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(kPassword)) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith("BoxServiceSoap.GetMessageID")) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Provider, CallFailure, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CallFailure, SameChannelWorksOnceTheAnswerIsRight)
{
    CaptureServer server;
    server.SetAnswer(500, "down");
    THTTPRIO rio;
    PointChannelAt(rio, ChannelKind::HTTPRIOV8BoxSrv, server.Host());
    BoxServiceSoap box(rio);
    EXPECT_THROW(box.GetMessageID("u", "p", 1), ProviderCallError);
    server.SetAnswer(200, CaptureServer::Answer(kDefaultBoxNamespace, "GetMessageID", "77"));
    EXPECT_EQ(box.GetMessageID("u", "p", 1), "77");
}

// Obtaining a binding checks the description address and contacts nobody.
TEST(BindingAcquisition, RefusesMalformedDescriptionAddressWithoutContact)
{
    CaptureServer server;
    const std::vector<QString> bad = {"", "not a url", "ftp://127.0.0.1/x.asmx?WSDL", "http:///WebService/x.asmx",
                                      "file:///etc/passwd", "127.0.0.1:8093/WebService"};
    for (const QString& address : bad) {
        THTTPRIO rio;
        rio.WSDLLocation = address;
        EXPECT_THROW(BoxServiceSoap{rio}, ProviderCallError) << address.toStdString();
    }
    THTTPRIO good;
    PointChannelAt(good, ChannelKind::HTTPRIOConnect, server.Host());
    EXPECT_NO_THROW(SmsService2Soap{good});
    EXPECT_NO_THROW(GetBoxServiceSoap(good));
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
