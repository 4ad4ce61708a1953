/*
 * Runs one SOAP operation for a binding. exchange sends the request through the channel, checks
 * the status, the envelope, any fault and the answer element's name, and extracts the result. call
 * wraps exchange and reports the outcome to the channel's OnCallEnd. A scoped CallFigure times and
 * counts every exchange, and a request's Password child is registered with the log as a secret
 * before anything is sent.
 */
#include "provider/SoapBinding.h"
#include "util/Log.h"

#include "provider/THTTPRIO.h"
#include "util/Errors.h"
#include "util/GatewayFigures.h"
#include <QElapsedTimer>

namespace {

// Counts one call in the gateway's figures when it ends, however it ends: an error unless it
// was marked ok or a fault.
class CallFigure {
public:
    explicit CallFigure(const QString& operation) : m_operation(operation) { m_timer.start(); }
    // The destructor runs on normal return and during unwinding alike, so a thrown error is still
    // counted, with whatever outcome was set before the throw. The duration is in seconds, from
    // nanoseconds divided by 1e9.
    ~CallFigure() { Figures().CountProviderCall(m_operation, outcome, double(m_timer.nsecsElapsed()) / 1e9); }
    CallFigure(const CallFigure&) = delete;
    CallFigure& operator=(const CallFigure&) = delete;
    // This stays Error on any exit that does not set it, for example a time-out or an HTTP 404
    // with no fault in its body.
    CallOutcome outcome = CallOutcome::Error;

private:
    QString m_operation;
    QElapsedTimer m_timer;
};

// Sets outcome to Fault only when the body parses as an envelope holding a fault. A body that
// fails to parse is ignored, and the plain HTTP status text is returned.
QString readAnswerError(const HttpResponse& answer, CallOutcome& outcome)
{
    // A non-200 answer often carries a SOAP fault (ASP.NET sends faults with HTTP 500).
    try {
        const SoapNode body = ReadSoapEnvelope(answer.body);
        if (IsSoapFault(body)) {
            outcome = CallOutcome::Fault;
            return QString("SOAP fault (HTTP %1) %2").arg(answer.status).arg(SoapFaultText(body));
        }
    } catch (const ProviderCallError&) {
    }
    return QString("HTTP error %1").arg(answer.status);
}

}  // namespace

SoapBinding::SoapBinding(THTTPRIO& rio, const QString& ns, const char* contract)
    : m_rio(&rio), m_ns(ns), m_contract(contract)
{
    // The address is checked when the binding is made, so a malformed description address throws
    // here rather than on the first call.
    rio.CheckDescriptionAddress();
}

SoapNode SoapBinding::call(const SoapNode& request)
{
    try {
        SoapNode result = exchange(request);
        // The callback runs only after exchange has returned, with nullptr for success.
        if (m_rio->OnCallEnd)
            m_rio->OnCallEnd(nullptr);
        return result;
    } catch (const ProviderCallError& e) {
        if (m_rio->OnCallEnd)
            m_rio->OnCallEnd(&e);
        // The same error object goes to the callback and is then rethrown unchanged. An exception
        // of any other type skips the callback.
        throw;
    }
}

SoapNode SoapBinding::exchange(const SoapNode& request)
{
    const QString op = request.name;
    // The account's password never reaches the log, whatever the error text holds.
    if (const SoapNode* password = request.Child(QStringLiteral("Password")))
        Log::AddSecret(password->text);
    // For example, contract SmsService2Soap and operation GetRemainingCredit give
    // "SmsService2Soap.GetRemainingCredit", the prefix that every error text from this call starts
    // with.
    const QString where = QString("%1.%2").arg(QLatin1String(m_contract), op);
    // Created before Execute, so the timed span includes fetching the service description when the
    // channel has no cached endpoint.
    CallFigure figure(op);
    try {
        // Execute resolves the endpoint first, so a call can also fail while fetching the
        // description. Such an error reaches the outer catch without the prefix and gets it there.
        const HttpResponse answer = m_rio->Execute(m_ns + op, WriteSoapEnvelope(request, m_ns));
        const QString address = AddressForMessages(m_rio->EndpointAddress());
        // Normally served from the cache that Execute has just filled, so naming the address in
        // messages adds no request.
        if (answer.status != 200)
            throw ProviderCallError(
                QString("%1 at %2: %3").arg(where, address, readAnswerError(answer, figure.outcome)),
                ProviderCallError::Reason::Http);
        // An unreadable body is rethrown with Reason::Answer, which keeps it apart from HTTP
        // failures (Reason::Http).
        SoapNode body;
        try {
            body = ReadSoapEnvelope(answer.body);
        } catch (const ProviderCallError& e) {
            throw ProviderCallError(QString("%1 at %2: %3").arg(where, address, e.text()), ProviderCallError::Reason::Answer);
        }
        if (IsSoapFault(body)) {
            figure.outcome = CallOutcome::Fault;
            throw ProviderCallError(
                QString("%1 at %2: SOAP fault %3").arg(where, address, SoapFaultText(body)), ProviderCallError::Reason::Answer);
        }
        // The answer element must be the operation name plus "Response"; for example,
        // GetMessageStatus expects GetMessageStatusResponse.
        if (body.name != op + "Response")
            throw ProviderCallError(QString("%1 at %2: unexpected answer element '%3'").arg(where, address, body.name),
                ProviderCallError::Reason::Answer);
        const SoapNode* result = body.Child(op + "Result");
        // Set only after every check has passed, so an answer without a result element still
        // counts as Ok.
        figure.outcome = CallOutcome::Ok;
        return result ? *result : SoapNode(op + "Result");
    } catch (const ProviderCallError& e) {
        // Errors thrown above already start with where and pass through unchanged. Others, for
        // example from the endpoint lookup or the transport, get the prefix once and keep their
        // reason.
        if (e.text().startsWith(where))
            throw;
        throw ProviderCallError(QString("%1: %2").arg(where, e.text()), e.reason());
    }
}

ArrayOfString SoapBinding::callForStrings(const SoapNode& request)
{
    const SoapNode result = call(request);
    return ReadStringArray(&result);
}
