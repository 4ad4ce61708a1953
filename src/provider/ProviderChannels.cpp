#include "provider/ProviderChannels.h"

#include "provider/THTTPRIO.h"

namespace {

struct ChannelSetup {
    const char* service;
    const char* port;
    const char* path;
    bool utf8Header;
};

ChannelSetup setupOf(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::HTTPRIO1:
        return {"SmsService2", "SmsService2Soap", "/WebService/SMSService2.asmx?WSDL", true};
    case ChannelKind::HTTPRIORec:
        return {"InboxService", "InboxServiceSoap", "/webservice/inboxservice.asmx?wsdl", true};
    case ChannelKind::HTTPRIOConnect:
        return {"SmsService2", "SmsService2Soap", "//WebService/SMSService2.asmx?WSDL", false};
    case ChannelKind::HTTPRIOV8BoxSrv:
        return {"BoxService", "BoxServiceSoap", "/WebService/V8/BoxService.asmx?WSDL", false};
    }
    return {"", "", "", false};
}

}  // namespace

QString ChannelDescriptionPath(ChannelKind kind)
{
    return setupOf(kind).path;
}

void ConfigureChannel(THTTPRIO& rio, ChannelKind kind, const ProviderConfig& config)
{
    const ChannelSetup s = setupOf(kind);
    rio.WSDLLocation = config.Host + s.path;
    rio.Service = s.service;
    rio.Port = s.port;
    rio.UseUTF8InHeader = s.utf8Header;
}
