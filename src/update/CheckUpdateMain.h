#pragma once
// `Tessaly --check-update`: the updater without a window (see updater/CheckUpdateCommand.h).
// Runs it with the settings of the program folder; the exit status of the program.
int RunCheckUpdate(int argc, char** argv);
