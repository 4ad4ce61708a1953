/*
 * Links the test fakes in: CreatePlatform hands out a fresh FakePlatform.
 */
#include "platform/fake/FakePlatform.h"

std::unique_ptr<Platform> CreatePlatform()
{
    return std::make_unique<FakePlatform>();
}
