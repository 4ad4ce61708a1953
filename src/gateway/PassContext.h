#pragma once
// What every pass of the work cycle is handed: the store, the provider session, the operator,
// the progress bar, the gateway's flags to read, the cycle to report its events to, and the
// database's lease (no provider call once it is no longer this gateway's). A pass
// moves no timer and writes no flag: it reports, and the cycle decides.
#include "gateway/GatewayState.h"
#include "gateway/LeaseCheck.h"
#include "gateway/Operator.h"
#include "gateway/PassReport.h"
#include "gateway/ProgressShown.h"

class SmsStore;
class ProviderSession;

struct PassContext {
    SmsStore& store;
    ProviderSession& session;
    Operator& op;
    ProgressShown& progress;
    const GatewayState& state;
    CycleControl& cycle;
    LeaseCheck& lease;
};
