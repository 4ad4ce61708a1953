/*
 * Provides CreatePlatform for the desktop build by returning a LinuxPlatform.
 */
#include "platform/linux/desktop/LinuxPlatform.h"

std::unique_ptr<Platform> CreatePlatform()
{
    return std::make_unique<LinuxPlatform>();
}
