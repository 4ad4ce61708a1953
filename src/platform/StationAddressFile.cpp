#include "platform/StationAddressFile.h"
#include "util/Errors.h"
#include "util/Paths.h"
#include "util/ReplaceFile.h"
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace {
// The host's local address: the first address the resolver gives for the host's own name,
// else the first address of the network interfaces that is not a loopback one.
QString localAddress()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}
}

void WriteStationAddressFile()
{
    const QString path = Paths::StationAddressFile();
    try {
        ReplaceFile(path, localAddress().toLatin1() + "\r\n");
    } catch (const SettingsError& e) {
        throw SettingsError(QStringLiteral("cannot write the station address file: %1").arg(e.text()));
    }
}
