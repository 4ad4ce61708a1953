#pragma once
// The gateway's connection to its provider: the four channels, set up once from the provider
// configuration, and the service bindings over them in the session's own namespaces.
#include "provider/BoxServiceSoap.h"
#include "provider/InboxServiceSoap.h"
#include "provider/ProviderConfig.h"
#include "provider/ProxyStep.h"
#include "provider/SmsService2Soap.h"
#include "provider/THTTPRIO.h"

class ProviderSession {
public:
    // Sets up every channel: description address (config.Host + the channel's path), service,
    // port, UTF-8 header and time-outs as ProviderChannels.h lists them. Contacts nobody.
    explicit ProviderSession(const ProviderConfig& config);
    ProviderSession(const ProviderSession&) = delete;
    ProviderSession& operator=(const ProviderSession&) = delete;

    const ProviderConfig& Config() const { return m_config; }

    // The proxy step (ApplyProxyStep) on all four channels.
    void ApplyProxy(const ProxySettings& proxy);
    // What runs when a call on any of the four channels has ended (THTTPRIO::OnCallEnd).
    void SetOnCallEnd(const std::function<void(const ProviderCallError*)>& onCallEnd);

    // The bindings. Obtaining one contacts nobody; it throws ProviderCallError when the channel's
    // description address is not an http/https URL with a host. A binding must not outlive the
    // session.
    SmsService2Soap Credit();  // over HTTPRIO1
    InboxServiceSoap Inbox();  // over HTTPRIORec
    SmsService2Soap Check();  // over HTTPRIOConnect
    BoxServiceSoap Box();  // over HTTPRIOV8BoxSrv

    THTTPRIO HTTPRIO1;
    THTTPRIO HTTPRIORec;
    THTTPRIO HTTPRIOConnect;
    THTTPRIO HTTPRIOV8BoxSrv;

private:
    const ProviderConfig m_config;
};
