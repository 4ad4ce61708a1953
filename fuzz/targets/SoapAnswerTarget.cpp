#include "FuzzTargets.h"
#include "provider/soap/ProviderTypes.h"
#include "provider/soap/SoapCodec.h"
#include "util/Errors.h"
#include <QByteArray>

namespace {
// Every reading a binding may apply to a result element; an unreadable value is an error the
// call reports, never a fault.
template<typename Read>
void tryReading(Read read)
{
    try {
        read();
    } catch (const ProviderCallError&) {
    }
}
}

int FuzzSoapAnswer(const uint8_t* data, size_t size)
{
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    tryReading([&] { ReadXmlTree(xml); });
    try {
        const SoapNode body = ReadSoapEnvelope(xml);
        if (IsSoapFault(body)) {
            SoapFaultText(body);
            return 0;
        }
        const SoapNode* result = body.children.isEmpty() ? &body : &body.children.first();
        tryReading([&] { ReadText(result); });
        tryReading([&] { ReadInt(result, "result"); });
        tryReading([&] { ReadLong(result, "result"); });
        tryReading([&] { ReadBool(result, "result"); });
        tryReading([&] { ReadDateTime(result, "result"); });
        tryReading([&] { ReadStringArray(result); });
        tryReading([&] { ReadLongArray(result, "result"); });
        tryReading([&] { ReadMessageReceivedArray(result); });
        tryReading([&] { ReadCreditArray(result); });
        tryReading([&] { ReadMessageSentStatusArray(result); });
        tryReading([&] { MessageReceivedFromNode(*result); });
        tryReading([&] { CreditFromNode(*result); });
        tryReading([&] { MessageSentStatusFromName(ReadText(result)); });
    } catch (const ProviderCallError&) {
    }
    return 0;
}
