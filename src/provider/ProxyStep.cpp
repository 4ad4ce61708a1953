/*
 * Writes the operator's proxy settings and one uniform time-out into a channel's transport fields.
 * Both steps only assign fields, which the channel reads on its next request.
 */
#include "provider/ProxyStep.h"

#include "provider/THTTPRIO.h"

void ApplyProxyStep(THTTPRIO& rio, const ProxySettings& proxy)
{
    // Only exactly 1 turns the proxy on; for example, ProxyUse 2 clears all three fields.
    if (proxy.ProxyUse == 1) {
        rio.Proxy = proxy.ProxyHost + ":" + proxy.ProxyPort;
        rio.UserName = proxy.ProxyUser;
        rio.Password = proxy.ProxyPassword;
    } else {
        rio.Proxy.clear();
        rio.UserName.clear();
        rio.Password.clear();
    }
}

void ApplyTimeoutStep(THTTPRIO& rio, int ms)
{
    rio.ConnectTimeout = ms;
    rio.SendTimeout = ms;
    rio.ReceiveTimeout = ms;
}
