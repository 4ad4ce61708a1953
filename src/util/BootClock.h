#pragma once
// Milliseconds on the system's boot clock: it never goes back and, unlike the monotonic clock,
// it goes on counting while the machine (or a virtual machine) is suspended. A deadline kept on
// it has passed after any freeze that lasted longer.
#include <QtGlobal>

qint64 BootClockMs();
