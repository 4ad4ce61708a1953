#pragma once
// Ending the program: only ever its own process, at once, without running any clean-up.
#include <functional>

// Flushes standard output and error, then ends this process with the exit code. When a
// handler is set (tests), the handler is called instead and this returns.
void EndOwnProcess(int exitCode = 0);
void SetProcessEndHandler(std::function<void(int exitCode)> handler);
