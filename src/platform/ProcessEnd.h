#pragma once
// Ending the program: only ever its own process. Nothing ever ends another program.
//
// Three ways, from the hardest to the most orderly. The real implementation does not return
// from any of them; one for tests records the way and the code and returns, so a caller must
// not rely on anything after these calls running or not running.

class ProcessEnd {
public:
    virtual ~ProcessEnd() = default;
    // Flushes standard output and error, then ends this process with the exit code at once,
    // without running destructors or exit handlers.
    virtual void EndOwnProcess(int exitCode) = 0;
    // Has the operating system end this process with the exit code: nothing of the process
    // runs any more, not even the flushing of buffered standard output.
    virtual void TerminateOwnProcess(int exitCode) = 0;
    // The orderly end of the run-time library: exit handlers and static clean-up run.
    virtual void HaltOwnProcess(int exitCode) = 0;
};
