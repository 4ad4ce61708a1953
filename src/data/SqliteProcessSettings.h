#pragma once
// Settings of the SQLite library for the whole process, made at a program's start before its
// first use of SQLite (once SQLite has started they can no longer be made, and the call changes
// nothing).
//
// SQLite keeps no count of its own memory: no program reads it, and with this library (built
// without a lookaside allocator) keeping it takes a lock shared by every connection of the
// process on each of SQLite's many small allocations.
void ApplySqliteProcessSettings();
