/*
 * Processes the events pending now once and returns without waiting.
 */
#include "gateway/NestedEvents.h"
#include <QCoreApplication>

void LetNestedEventsRun()
{
    QCoreApplication::processEvents();
}
