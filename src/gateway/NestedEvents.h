#pragma once
// The one place where a pass of the work cycle lets the event loop run in its middle (before
// each batch of a dispatch or a delivery poll, before each line of the inbox, at the start of a
// tick, a connection check or the credit report), so that the window repaints and the operator
// can act while a long pass runs.
//
// What may run nested there: the operator's clicks (disconnect, the pause switch, the credit
// report, the exit), and the ticks of the other timers of the cycle — an inbox poll or a
// connection check inside a dispatch pass. They see the flags as the pass left them at that
// moment (the provider taken as down by an answer of the pass, the connection check held off
// from the start of a dispatch or inbox pass: see engine/CycleTable.h).
//
// What is held: nothing of the cycle runs nested inside a provider call. While a call waits,
// the window program's wait pump (util/WaitPump.h) repaints and answers the tray and message
// boxes (the service's only feeds the watchdog), but every timer tick is skipped (gateway/TTimer.h) — the inbox tick among them for the length of a dispatch's
// SendMessage call — and the window's own controls take no input until the call is over.
void LetNestedEventsRun();
