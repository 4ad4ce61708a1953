#include "provider/ProviderChannels.h"

#include "provider/THTTPRIO.h"

#include <array>

namespace {

// In the order of ChannelKind. The box service's users all switch its UTF-8 header on before
// they call, so it is on here too.
constexpr std::array<ChannelSetup, 4> kChannels = {{
    {"SmsService2", "SmsService2Soap", "/WebService/SMSService2.asmx?WSDL", true, kPassCallTimeoutMs},
    {"InboxService", "InboxServiceSoap", "/webservice/inboxservice.asmx?wsdl", true, kPassCallTimeoutMs},
    {"SmsService2", "SmsService2Soap", "//WebService/SMSService2.asmx?WSDL", false, kTransportDefaultTimeouts},
    {"BoxService", "BoxServiceSoap", "/WebService/V8/BoxService.asmx?WSDL", true, kPassCallTimeoutMs},
}};

}  // namespace

const ChannelSetup& ChannelSetupOf(ChannelKind kind)
{
    return kChannels.at(static_cast<size_t>(kind));
}

QString ChannelDescriptionPath(ChannelKind kind)
{
    return ChannelSetupOf(kind).path;
}

void ConfigureChannel(THTTPRIO& rio, ChannelKind kind, const ProviderConfig& config)
{
    const ChannelSetup& s = ChannelSetupOf(kind);
    rio.WSDLLocation = config.Host + s.path;
    rio.Service = s.service;
    rio.Port = s.port;
    rio.UseUTF8InHeader = s.utf8Header;
}
