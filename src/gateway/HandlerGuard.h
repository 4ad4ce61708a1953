#pragma once
// Runs an event handler so that no exception crosses the event loop: the text of an error
// that escapes the handler goes to `showError` (the standard error box of the operator) and
// to the log.
#include <QString>
#include <functional>

void RunGuarded(const std::function<void()>& handler, const std::function<void(const QString&)>& showError);
