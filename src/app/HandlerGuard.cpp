/*
 * Hands the handler to the general guard, with the standard error box as its reporter.
 */
#include "app/HandlerGuard.h"
#include "components/Dialogs.h"

void RunGuarded(const std::function<void()>& handler)
{
    ::RunGuarded(handler, [](const QString& text) { ShowStandardErrorBox(text); });
}
