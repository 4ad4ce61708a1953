#pragma once
// The four channels to the provider and how each is set up.
#include "provider/ProviderConfig.h"

class THTTPRIO;

enum class ChannelKind {
    HTTPRIO1,  // SmsService2 / SmsService2Soap: credit query and charge record
    HTTPRIORec,  // InboxService / InboxServiceSoap: inbox poll
    HTTPRIOConnect,  // SmsService2 / SmsService2Soap: connection check
    HTTPRIOV8BoxSrv,  // BoxService / BoxServiceSoap: dispatch, delivery poll, time-out re-check
};

// The connect, send and receive time-out of the channels that the work-cycle passes call
// through (credit, inbox, box): 1000 seconds.
inline constexpr int kPassCallTimeoutMs = 1000000;
// No time-out step: the transport keeps its own defaults (the connection-check channel).
inline constexpr int kTransportDefaultTimeouts = 0;

struct ChannelSetup {
    const char* service;
    const char* port;
    const char* path;  // path and query of the description address, after the configured Host
    bool utf8Header;  // Content-Type with charset=utf-8, as the channel's users call it
    int timeoutMs;  // time-out step of a ProviderSession's channel; kTransportDefaultTimeouts: none
};

const ChannelSetup& ChannelSetupOf(ChannelKind kind);

// The path and query of a channel's description address, e.g. "/WebService/SMSService2.asmx?WSDL".
QString ChannelDescriptionPath(ChannelKind kind);

// Sets description address (config.Host + the channel's path), service, port and UTF-8 header.
// Transport settings (proxy, credentials, time-outs) and the hook are left as they are.
void ConfigureChannel(THTTPRIO& rio, ChannelKind kind, const ProviderConfig& config);
