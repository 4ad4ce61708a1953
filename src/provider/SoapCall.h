#pragma once
// One operation call over a channel, shared by the four service bindings.
#include "provider/soap/SoapCodec.h"

class THTTPRIO;

// Sends `request` (the operation element with its parameters) to the channel's endpoint with
// SOAPAction ns + operation name, and returns the <Operation>Result element of the
// <Operation>Response answer (an empty node when the answer has no result element).
// No connection, a time-out, an HTTP status other than 200, a SOAP fault and an answer that
// cannot be read all throw ProviderCallError naming the contract, operation and address.
SoapNode InvokeSoapOperation(THTTPRIO& rio, const QString& ns, const QString& contract, const SoapNode& request);
