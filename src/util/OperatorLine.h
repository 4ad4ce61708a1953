#pragma once
#include <QString>

// Writes one timestamped line "<time> [<kind>] <text>" to standard error, the text's line
// breaks folded into " / ", so an unattended gateway can be followed and logged.
void WriteOperatorLine(const QString& kind, const QString& text);

// Writes what the operator is shown (kind as above) to the log: kind "error" at error level;
// status texts that come back on every tick (see IsTickStatusText), the pending count, and a
// status text or balloon that repeats the previous one of its kind within ten minutes, at
// debug; everything else at info. An empty status text (the panel cleared) is not logged.
void LogOperatorText(const QString& kind, const QString& text);
// The status texts that every main, inbox or delivery tick writes.
bool IsTickStatusText(const QString& text);
