#pragma once
#include <QString>

// Every line the programs write to standard error goes through these, masked as the log masks
// its lines (Log::Masked): under systemd standard error is the journal. The text's line breaks
// are folded into " / ".

// Writes one timestamped line "<time> [<kind>] <text>", so an unattended gateway can be
// followed and logged.
void WriteOperatorLine(const QString& kind, const QString& text);
// Writes "<program>: <text>", for what a program says before or without its operator lines.
void WriteProgramLine(const QString& program, const QString& text);
// Qt's own messages (warnings of its drivers and plugins) masked the same way before they go
// on to the handler installed so far. Call once at start-up.
void MaskQtMessages();

// Writes what the operator is shown (kind as above) to the log: kind "error" at error level;
// status texts that come back on every tick (see IsTickStatusText), the pending count, and a
// status text or balloon that repeats the previous one of its kind within ten minutes, at
// debug; everything else at info. An empty status text (the panel cleared) is not logged.
void LogOperatorText(const QString& kind, const QString& text);
// The status texts that every main, inbox or delivery tick writes.
bool IsTickStatusText(const QString& text);
