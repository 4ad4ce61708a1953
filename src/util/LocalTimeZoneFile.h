#pragma once
// Without TZ the C library looks at /etc/localtime again at every local-time conversion (a
// file system call each, which the database's date functions make for every row they read).
// Naming that file in TZ makes the library read it once. Called at a program's start, before
// any thread runs; a TZ that is already set is left as it is. A change of the machine's time
// zone then takes effect at the program's next start.
void ReadLocalTimeZoneOnce();
