#pragma once
// Ending the program: only ever its own process, at once, without running any clean-up.
// Nothing ever ends another program.

class ProcessEnd {
public:
    virtual ~ProcessEnd() = default;
    // Flushes standard output and error, then ends this process with the exit code. The real
    // implementation does not return; one for tests records the code and returns, so a
    // caller must not rely on anything after this call running or not running.
    virtual void EndOwnProcess(int exitCode) = 0;
};
