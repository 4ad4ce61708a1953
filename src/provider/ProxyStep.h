#pragma once
// The steps every caller performs on its channel right before its calls.
#include <QString>

class THTTPRIO;

// ProxyUse 1: proxy "ProxyHost:ProxyPort" with ProxyUser/ProxyPassword as the proxy's HTTP
// credentials. Any other value: proxy, user name and password emptied, so the channel follows
// the environment's proxy configuration and offers no credentials.
void ApplyProxyStep(THTTPRIO& rio, int ProxyUse, const QString& ProxyHost, const QString& ProxyPort,
                    const QString& ProxyUser, const QString& ProxyPassword);

// Connect, send and receive time-outs, all set to `ms`.
void ApplyTimeoutStep(THTTPRIO& rio, int ms);
