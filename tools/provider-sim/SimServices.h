#pragma once
// The three provider services the simulator publishes, found by request path.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct SimService {
    QString key;  // "sms", "box" or "inbox": also the scenario's namespace key
    QString name;  // service name in the description
    QString port;  // port name in the description
    QString path;  // endpoint path as published
    QStringList operations;
    bool boxNamespace;  // BoxService has a namespace of its own
};

// The service published at this path. Paths compare without regard to case, and runs of '/'
// count as one (the connection-check channel asks for "//WebService/...").
const SimService* ServiceForPath(const QString& path);

// A WSDL 1.1 description of the service whose soap:address points at `endpoint`.
QByteArray ServiceDescription(const SimService& service, const QString& ns, const QString& endpoint);
