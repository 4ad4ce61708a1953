#pragma once
// `Tessaly --check-update`: the updater without a window (see updater/CheckUpdateCommand.h).
// True when the arguments ask for it.
bool WantsCheckUpdate(int argc, char** argv);
// Runs it with the settings of the program folder; the exit status of the program.
int RunCheckUpdate(int argc, char** argv);
