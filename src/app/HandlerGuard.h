#pragma once
#include "gateway/HandlerGuard.h"
#include <functional>

// Runs an event handler so that no exception crosses the event loop: an error that escapes
// the handler is shown in the platform's standard error box with its text.
void RunGuarded(const std::function<void()>& handler);
