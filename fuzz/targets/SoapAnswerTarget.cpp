#include "FuzzTargets.h"
#include "provider/soap/PlainXmlReader.h"
#include "provider/soap/ProviderTypes.h"
#include "provider/soap/SoapCodec.h"
#include "provider/soap/StreamXmlReader.h"
#include "util/Errors.h"
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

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

// The plain XML reader reads a document only as the general one does: the same tree, and
// nothing the general one refuses. Anything else is a fault.
void expectReadersAgree(const QByteArray& xml)
{
    const std::optional<SoapNode> plain = ReadPlainXmlTree(xml);
    if (!plain)
        return;
    try {
        if (ReadStreamXmlTree(xml) == *plain)
            return;
        std::fprintf(stderr, "the plain XML reader read another tree than the general one\n");
    } catch (const ProviderCallError& e) {
        std::fprintf(stderr, "the plain XML reader read a document the general one refuses: %s\n", e.what());
    }
    std::abort();
}
}

int FuzzSoapAnswer(const uint8_t* data, size_t size)
{
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    expectReadersAgree(xml);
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
