#pragma once

// The program: application object, single-instance guard, main window with its start-up,
// the hidden change-history window, and the message loop; with "--check-update", the updater
// without a window instead.
int RunProgram(int argc, char** argv);
