#include "platform/linux/OwnProcessEnd.h"
#include <cstdio>
#include <cstdlib>

void OwnProcessEnd::EndOwnProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}
