#include "FuzzTargets.h"
#include "SimProvider.h"
#include <QByteArray>

int FuzzSimRequest(const uint8_t* data, size_t size)
{
    static const char* const paths[] = {"/WebService/SMSService2.asmx", "/WebService/V8/BoxService.asmx",
        "/WebService/InboxService.asmx", "//webservice/smsservice2.asmx", "/nowhere"};
    if (size == 0)
        return 0;
    SimRequest r;
    r.method = (data[0] & 0x80) ? QStringLiteral("GET") : QStringLiteral("POST");
    r.wsdlQuery = (data[0] & 0x40) != 0;
    r.path = QString::fromLatin1(paths[(data[0] & 0x3f) % 5]);
    r.body = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    r.host = QStringLiteral("127.0.0.1:8093");
    // A simulator of its own for each request, so that every input is read from the same state.
    SimProvider sim(QString(), QString(), 8093);
    sim.Handle(r);
    return 0;
}
