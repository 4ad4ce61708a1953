/*
 * Gives the text of the exception being handled by rethrowing it and catching it by type.
 */
#include "util/Errors.h"
#include <exception>

QString CurrentErrorText()
{
    try {
        throw;
    } catch (const TessalyError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
