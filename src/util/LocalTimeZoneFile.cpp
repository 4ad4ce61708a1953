/*
 * Sets TZ to /etc/localtime outside Windows, unless TZ is already set.
 */
#include "util/LocalTimeZoneFile.h"
#include <QtGlobal>
#include <cstdlib>
#include <ctime>

void ReadLocalTimeZoneOnce()
{
#ifndef Q_OS_WIN
    if (std::getenv("TZ"))
        return;
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
#endif
}
