#include "data/SqliteProcessSettings.h"
#include <sqlite3.h>

void ApplySqliteProcessSettings()
{
    // SQLITE_MISUSE when SQLite has started already: the library stays as it is.
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
