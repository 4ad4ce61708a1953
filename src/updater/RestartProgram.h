#pragma once
// Starting the updated program once this one has ended.
#include <QString>

// Starts a detached waiter that runs `program` (no arguments) as soon as this process has ended,
// so the new copy does not meet the running one. False when the waiter could not be started.
bool StartProgramAfterExit(const QString& program);
// The same for the end of the process `pid`.
bool StartProgramAfterProcessEnds(qint64 pid, const QString& program);
