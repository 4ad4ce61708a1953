#include "data/ProcessStartSettings.h"
#include "util/LocalTimeZoneFile.h"
#include <sqlite3.h>

void ApplyProcessStartSettings()
{
    ReadLocalTimeZoneOnce();
    // SQLITE_MISUSE when SQLite has started already: the library stays as it is.
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
