/*
 * Provides CreatePlatform for the headless build by returning a HeadlessPlatform.
 */
#include "platform/linux/headless/HeadlessPlatform.h"

std::unique_ptr<Platform> CreatePlatform()
{
    return std::make_unique<HeadlessPlatform>();
}
