#pragma once
// What every pass of the work cycle is handed: the store, the provider session, the operator,
// the gateway's flags and its timers.
#include "gateway/GatewayState.h"
#include "gateway/Operator.h"
#include "gateway/WorkTimers.h"

class SmsStore;
class ProviderSession;

struct PassContext {
    SmsStore& store;
    ProviderSession& session;
    Operator& op;
    GatewayState& state;
    WorkTimers& timers;
};
