#pragma once
#include <functional>

// Calls `onStop` on the event loop, once, when the process receives SIGTERM or SIGINT. The
// caller guards it: nothing may escape it. The signal also requests the stop at once
// (util/StopRequest.h), so that a provider call or a sound in progress ends and the event loop
// (the main one or that of an open dialog) gets control within about a second.
void WatchStopSignals(std::function<void()> onStop);
