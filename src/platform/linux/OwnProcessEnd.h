#pragma once
// Ends this process: at once after flushing standard output and error (EndOwnProcess), through
// the exit system call with nothing flushed (TerminateOwnProcess), or through the C library's
// exit with its handlers (HaltOwnProcess).
#include "platform/ProcessEnd.h"

class OwnProcessEnd : public ProcessEnd {
public:
    [[noreturn]] void EndOwnProcess(int exitCode) override;
    [[noreturn]] void TerminateOwnProcess(int exitCode) override;
    [[noreturn]] void HaltOwnProcess(int exitCode) override;
};
