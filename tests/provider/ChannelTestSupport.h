#pragma once
// Shared set-up of the provider tests: a provider configuration pointed at a capture server.
#include "CaptureServer.h"

#include "provider/ProviderConfig.h"

#include <QTcpServer>

inline ProviderConfig ConfigAt(const QString& host)
{
    ProviderConfig config;
    config.Host = host;
    return config;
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
