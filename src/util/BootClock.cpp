/*
 * Reads the boot clock and converts its seconds and nanoseconds to milliseconds.
 */
#include "util/BootClock.h"
#include <ctime>

qint64 BootClockMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
