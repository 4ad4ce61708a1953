#pragma once
// The pause switch cbSend: ticking it starts Timer_cbSend, whose tick unticks it again.
#include "gateway/GatewayState.h"
#include "gateway/Operator.h"
#include "gateway/WorkTimers.h"

// Changes the switch (nothing happens when it already stands so) and shows it.
void SetSendPaused(GatewayState& state, WorkTimers& timers, Operator& op, bool paused);
