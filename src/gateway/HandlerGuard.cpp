/*
 * Catches whatever escapes a handler and hands its text to `showError`. A success returns before
 * that, and a null `showError` drops the text.
 */
#include "gateway/HandlerGuard.h"
#include "util/Errors.h"
#include <exception>

void RunGuarded(const std::function<void()>& handler, const std::function<void(const QString&)>& showError)
{
    QString text;
    try {
        handler();
        return;
    } catch (const TessalyError& e) {
        text = e.text();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    if (showError)
        showError(text);
}
