#pragma once
// The four channels of the main window and how each is configured.
#include "provider/ProviderConfig.h"

class THTTPRIO;

enum class ChannelKind {
    HTTPRIO1,         // SmsService2 / SmsService2Soap, credit; UTF-8 header on
    HTTPRIORec,       // InboxService / InboxServiceSoap, inbox poll; UTF-8 header on
    HTTPRIOConnect,   // SmsService2 / SmsService2Soap, connection check; UTF-8 header off
    HTTPRIOV8BoxSrv,  // BoxService / BoxServiceSoap, sending and delivery; off until its users switch it on
};

// Sets description address (config.Host + the channel's path), service, port and UTF-8 header.
// Transport settings (proxy, credentials, time-outs) and the hook are left as they are.
void ConfigureChannel(THTTPRIO& rio, ChannelKind kind, const ProviderConfig& config);

// The path and query of a channel's description address, e.g. "/WebService/SMSService2.asmx?WSDL".
QString ChannelDescriptionPath(ChannelKind kind);
