/*
 * Pausing starts Timer_cbSend; unpausing leaves that timer as it is.
 */
#include "gateway/SendPause.h"

void SetSendPaused(GatewayState& state, WorkTimers& timers, Operator& op, bool paused)
{
    if (state.SendPaused == paused)
        return;
    state.SendPaused = paused;
    op.ShowSendPaused(paused);
    if (paused)
        timers.Timer_cbSend.SetEnabled(true);
}
