#pragma once
#include "util/Log.h"
#include <QString>

// Every line the programs write to standard error goes through these, masked as the log masks
// its lines (Log::Masked). The text's line breaks are folded into " / ".
//
// Under systemd (JOURNAL_STREAM names standard error: it is the journal) a line carries its level as
// the journal's priority prefix instead of a time stamp of its own ("<3>" error, "<4>" warning,
// "<6>" info, "<7>" debug; the journal stamps every line itself); only lines at or above the
// log's level ([Log] Level) are written, errors and warnings always; and an error or warning
// that comes back unchanged is written once and then at most every ten minutes with the count
// of its repeats (RepeatFilter). Otherwise the lines from the log's level on are written as
// below (errors and warnings always), so a terminal shows no status text every two seconds
// unless [Log] Level is debug.

// Writes one timestamped line "<time> [<kind>] <text>", so an unattended gateway can be
// followed and logged. Its level is that of OperatorTextLevel, or `level`.
void WriteOperatorLine(const QString& kind, const QString& text);
void WriteOperatorLine(const QString& kind, const QString& text, Log::Level level);
// Writes "<program>: <text>", for what a program says before or without its operator lines.
void WriteProgramLine(const QString& program, const QString& text, Log::Level level = Log::Level::Error);
// True when standard error is the journal: the stream JOURNAL_STREAM names ("<device>:<inode>").
bool StandardErrorIsJournal();
// Qt's own messages (warnings of its drivers and plugins) masked the same way before they go
// on to the handler installed so far; under the journal they are written as its lines are, with
// their level (a Qt warning at warning). Call once at start-up.
void MaskQtMessages();

// The level of what the operator is shown (kind as above): kind "error" at error level, kind
// "warning" at warning level; status texts that come back on every tick (see IsTickStatusText),
// the pending count and the progress at debug; everything else at info.
Log::Level OperatorTextLevel(const QString& kind, const QString& text);
// Writes what the operator is shown to the log at its OperatorTextLevel, and gives the level
// it took: a status text or balloon that repeats the previous one of its kind within ten
// minutes goes down to debug. An empty status text (the panel cleared) is not logged.
Log::Level LogOperatorText(const QString& kind, const QString& text);
// The status texts that every main, inbox or delivery tick writes.
bool IsTickStatusText(const QString& text);
