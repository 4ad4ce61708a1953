#pragma once
#include <functional>

// Calls `onStop` on the event loop when the process receives SIGTERM or SIGINT.
void WatchStopSignals(std::function<void()> onStop);
