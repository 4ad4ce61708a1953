#pragma once
// What every program (and every benchmark that stands for one) sets for its whole process at its
// start, before any thread runs and before its first use of SQLite:
//
// - the local time zone file read once (ReadLocalTimeZoneOnce);
// - SQLite keeps no count of its own memory: no program reads it, and with this library (built
//   without a lookaside allocator) keeping it takes a lock shared by every connection of the
//   process on each of SQLite's many small allocations. Once SQLite has started this setting can
//   no longer be made, and the call leaves the library as it is.
void ApplyProcessStartSettings();
