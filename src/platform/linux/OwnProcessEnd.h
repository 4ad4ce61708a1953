#pragma once
// Ends this process at once: standard output and error are flushed, then the process exits
// with the code without running destructors or exit handlers.
#include "platform/ProcessEnd.h"

class OwnProcessEnd : public ProcessEnd {
public:
    [[noreturn]] void EndOwnProcess(int exitCode) override;
};
