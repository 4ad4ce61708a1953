#include "app/HandlerGuard.h"
#include "util/Dialogs.h"
#include "util/Errors.h"
#include <exception>

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const TessalyError& e) {
        ShowStandardErrorBox(e.text());
    } catch (const std::exception& e) {
        ShowStandardErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowStandardErrorBox(QStringLiteral("unknown error"));
    }
}
