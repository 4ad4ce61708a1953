#include "provider/ProxyStep.h"

#include "provider/THTTPRIO.h"

void ApplyProxyStep(THTTPRIO& rio, int ProxyUse, const QString& ProxyHost, const QString& ProxyPort,
                    const QString& ProxyUser, const QString& ProxyPassword)
{
    if (ProxyUse == 1) {
        rio.Proxy = ProxyHost + ":" + ProxyPort;
        rio.UserName = ProxyUser;
        rio.Password = ProxyPassword;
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
