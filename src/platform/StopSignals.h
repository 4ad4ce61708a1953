#pragma once
#include <functional>

// Calls `onStop` on the event loop, once, when the process receives SIGTERM or SIGINT. The
// caller guards it: nothing may escape it.
void WatchStopSignals(std::function<void()> onStop);
