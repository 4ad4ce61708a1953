/*
 * Builds the gateway's four provider channels from one configuration and hands out service
 * bindings over them. The constructor configures each channel once through setUp. ApplyProxy and
 * SetOnCallEnd then change all four channels together. Each binding getter wraps one fixed channel
 * with the session's SMS or box namespace, and the bindings hold that channel by reference.
 */
#include "provider/ProviderSession.h"

#include "provider/ProviderChannels.h"

namespace {

void setUp(THTTPRIO& rio, ChannelKind kind, const ProviderConfig& config)
{
    ConfigureChannel(rio, kind, config);
    // A kind whose listed time-out equals kTransportDefaultTimeouts skips the time-out step. Any
    // other value sets connect, send and receive to that one number.
    const int timeoutMs = ChannelSetupOf(kind).timeoutMs;
    if (timeoutMs != kTransportDefaultTimeouts)
        ApplyTimeoutStep(rio, timeoutMs);
}

}  // namespace

ProviderSession::ProviderSession(const ProviderConfig& config) : m_config(config)
{
    setUp(HTTPRIO1, ChannelKind::HTTPRIO1, m_config);
    setUp(HTTPRIORec, ChannelKind::HTTPRIORec, m_config);
    setUp(HTTPRIOConnect, ChannelKind::HTTPRIOConnect, m_config);
    setUp(HTTPRIOV8BoxSrv, ChannelKind::HTTPRIOV8BoxSrv, m_config);
}

void ProviderSession::ApplyProxy(const ProxySettings& proxy)
{
    for (THTTPRIO* rio : {&HTTPRIO1, &HTTPRIORec, &HTTPRIOConnect, &HTTPRIOV8BoxSrv})
        ApplyProxyStep(*rio, proxy);
}

void ProviderSession::SetOnCallEnd(const std::function<void(const ProviderCallError*)>& onCallEnd)
{
    for (THTTPRIO* rio : {&HTTPRIO1, &HTTPRIORec, &HTTPRIOConnect, &HTTPRIOV8BoxSrv})
        rio->OnCallEnd = onCallEnd;
}

SmsService2Soap ProviderSession::Credit()
{
    return SmsService2Soap(HTTPRIO1, m_config.SmsNamespace);
}

InboxServiceSoap ProviderSession::Inbox()
{
    return InboxServiceSoap(HTTPRIORec, m_config.SmsNamespace);
}

// The same contract as Credit, but over HTTPRIOConnect, so its calls use that channel's
// description address, endpoint cache and time-outs.
SmsService2Soap ProviderSession::Check()
{
    return SmsService2Soap(HTTPRIOConnect, m_config.SmsNamespace);
}

BoxServiceSoap ProviderSession::Box()
{
    return BoxServiceSoap(HTTPRIOV8BoxSrv, m_config.BoxNamespace);
}
