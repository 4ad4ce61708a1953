#include "platform/StationAddressFile.h"
#include "util/Errors.h"
#include "util/Paths.h"
#include "util/ReplaceFile.h"
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {
QString dottedAddress(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// The first IPv4 address the resolver gives for the host's own name.
QString addressOfHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0)
        return {};
    const QString address = found ? dottedAddress(found->ai_addr) : QString();
    ::freeaddrinfo(found);
    return address;
}

// The first IPv4 address of the network interfaces that is not a loopback one.
QString addressOfAnInterface()
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return {};
    QString address;
    for (const ifaddrs* i = interfaces; i && address.isEmpty(); i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
            ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr) >> 24 != IN_LOOPBACKNET)
            address = dottedAddress(i->ifa_addr);
    ::freeifaddrs(interfaces);
    return address;
}

// The host's local address: the first address the resolver gives for the host's own name,
// else the first address of the network interfaces that is not a loopback one.
QString localAddress()
{
    QString address = addressOfHostName();
    if (address.isEmpty())
        address = addressOfAnInterface();
    return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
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
