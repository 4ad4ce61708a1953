#pragma once
// The proxy and time-out steps on a channel's transport.
#include <QString>

class THTTPRIO;

// The operator's proxy settings (table Sms_Setup). ProxyUse 1 means the channels use the proxy
// "ProxyHost:ProxyPort" with ProxyUser/ProxyPassword as its HTTP credentials; any other value
// means they do not.
struct ProxySettings {
    int ProxyUse = 0;
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPassword;
};

// ProxyUse 1: proxy "ProxyHost:ProxyPort" with ProxyUser/ProxyPassword as the proxy's HTTP
// credentials. Any other value: proxy, user name and password emptied, so the channel follows
// the environment's proxy configuration and offers no credentials.
void ApplyProxyStep(THTTPRIO& rio, const ProxySettings& proxy);

// Connect, send and receive time-outs, all set to `ms`.
void ApplyTimeoutStep(THTTPRIO& rio, int ms);
