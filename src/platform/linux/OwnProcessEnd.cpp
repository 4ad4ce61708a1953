/*
 * Three ways to leave the process, from flushing only the standard streams to the C library's full
 * exit.
 */
#include "platform/linux/OwnProcessEnd.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void OwnProcessEnd::EndOwnProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

void OwnProcessEnd::TerminateOwnProcess(int exitCode)
{
    ::_exit(exitCode);
}

void OwnProcessEnd::HaltOwnProcess(int exitCode)
{
    std::exit(exitCode);
}
