/*
 * A free-standing form of the operation call. It sends the request through the channel and checks
 * the HTTP status, the envelope, any fault and the answer element before returning the result
 * element. Unlike SoapBinding's call, it counts nothing, registers no secret and runs no OnCallEnd
 * callback. Its errors are built without a reason argument.
 */
#include "provider/SoapCall.h"

#include "provider/THTTPRIO.h"
#include "util/Errors.h"

namespace {

// Used only to word the error text: a body that does not parse falls back to the bare HTTP status.
QString readAnswerError(const HttpResponse& answer)
{
    // A non-200 answer often carries a SOAP fault (ASP.NET sends faults with HTTP 500).
    try {
        const SoapNode body = ReadSoapEnvelope(answer.body);
        if (IsSoapFault(body))
            return QString("SOAP fault (HTTP %1) %2").arg(answer.status).arg(SoapFaultText(body));
    } catch (const ProviderCallError&) {
    }
    return QString("HTTP error %1").arg(answer.status);
}

}  // namespace

SoapNode InvokeSoapOperation(THTTPRIO& rio, const QString& ns, const QString& contract, const SoapNode& request)
{
    const QString op = request.name;
    const QString where = QString("%1.%2").arg(contract, op);
    try {
        // The SOAPAction is the namespace immediately followed by the operation name. Any failure
        // to resolve the endpoint inside Execute reaches the outer catch without the prefix.
        const HttpResponse answer = rio.Execute(ns + op, WriteSoapEnvelope(request, ns));
        const QString address = AddressForMessages(rio.EndpointAddress());
        if (answer.status != 200)
            throw ProviderCallError(QString("%1 at %2: %3").arg(where, address, readAnswerError(answer)));
        SoapNode body;
        try {
            body = ReadSoapEnvelope(answer.body);
        } catch (const ProviderCallError& e) {
            throw ProviderCallError(QString("%1 at %2: %3").arg(where, address, e.text()));
        }
        if (IsSoapFault(body))
            throw ProviderCallError(QString("%1 at %2: SOAP fault %3").arg(where, address, SoapFaultText(body)));
        // For example, operation ContainsNumber needs the answer element ContainsNumberResponse.
        // The result is then its ContainsNumberResult child, or a new node of that name when the
        // child is absent.
        if (body.name != op + "Response")
            throw ProviderCallError(QString("%1 at %2: unexpected answer element '%3'").arg(where, address, body.name));
        const SoapNode* result = body.Child(op + "Result");
        return result ? *result : SoapNode(op + "Result");
    } catch (const ProviderCallError& e) {
        // Texts already starting with where are rethrown as they are, so the prefix never appears
        // twice.
        if (e.text().startsWith(where))
            throw;
        throw ProviderCallError(QString("%1: %2").arg(where, e.text()));
    }
}
