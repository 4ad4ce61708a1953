#pragma once
// Shared set-up of the provider tests: a channel of a given kind pointed at a capture server.
#include "CaptureServer.h"

#include "provider/ProviderChannels.h"
#include "provider/THTTPRIO.h"

#include <QTcpServer>

inline void PointChannelAt(THTTPRIO& rio, ChannelKind kind, const QString& host)
{
    ProviderConfig config;
    config.Host = host;
    ConfigureChannel(rio, kind, config);
}

// A port on 127.0.0.1 that nobody listens on (taken, then released).
inline quint16 ClosedLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
