#pragma once
// The server functions that the embedded dialect's statements use, registered on each
// SQLite connection:
//   GETDATE()                      current server time (EmbeddedClock) as date-time text
//   DATEDIFF(unit, start, end)     unit boundaries crossed from start to end
//   DATEADD(unit, number, date)    date plus number units, as date-time text
//   DATEPART(unit, date)           a part of a date; 'weekday' counts Sunday as 1
//   Str_MiladiToShamsiStr(date)    Solar Hijri date "YYYY/MM/DD" (10 characters)
// Units: year, quarter, month, day, hour, minute, second, millisecond (and their T-SQL
// abbreviations). A NULL argument gives NULL; a text that is no date-time is an error.
#include <QString>
struct sqlite3;

// Returns false with the SQLite message in *error when a function cannot be registered.
bool RegisterEmbeddedFunctions(sqlite3* db, QString* error);
