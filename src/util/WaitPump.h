#pragma once
// Keeps the program answering its operator while the main thread waits for something that may
// last (a provider call without an answer). The window program installs a pump; long waits call
// `PumpWhileWaiting` now and then. What must not run in the middle of such a wait (the timers of
// the work cycle, the exit itself, the window's own controls) asks `InsideWaitPump`.
#include <functional>

void SetWaitPump(std::function<void()> pump);
// A duty run at every pump besides the pump itself, by whatever program (the renewal of the
// database's lease); empty: none. The duty keeps its own pace.
void SetWaitDuty(std::function<void()> duty);
// True when a pump or a duty is set.
bool HasWaitPump();
// Runs the pump once. Does nothing off the main thread, without a pump, or when the pump is
// already running further up the stack.
void PumpWhileWaiting();
// True while the pump runs (and so while anything it started runs).
bool InsideWaitPump();
