/*
 * Tests that ScreenTaskbar reports a height of zero or more, and exactly zero on the offscreen
 * platform, which has no taskbar.
 */
#include "platform/linux/desktop/ScreenTaskbar.h"
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {
TEST(ScreenTaskbar, HeightIsNeverNegative)
{
    EXPECT_GE(ScreenTaskbar().Height(), 0);
}

TEST(ScreenTaskbar, NoTaskbarWithoutADesktop)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform, which has no taskbar";
    EXPECT_EQ(ScreenTaskbar().Height(), 0);
}
}
