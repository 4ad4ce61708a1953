/*
 * Ends the process with an exit code, unless a handler set through SetProcessEndHandler takes the
 * call and it returns.
 */
#include "platform/ProcessEnd.h"
#include <cstdio>
#include <cstdlib>

namespace {
std::function<void(int)>& handler()
{
    static std::function<void(int)> h;
    return h;
}
}

void EndOwnProcess(int exitCode)
{
    if (handler()) {
        handler()(exitCode);
        return;
    }
    // _Exit skips the standard streams' own flush, so buffered output is written here first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

void SetProcessEndHandler(std::function<void(int)> h)
{
    handler() = std::move(h);
}
