#include "platform/linux/OwnProcessEnd.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
TEST(OwnProcessEndDeathTest, EndsThisProcessWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OwnProcessEnd end;
    EXPECT_EXIT(end.EndOwnProcess(7), ::testing::ExitedWithCode(7), "");
}

TEST(OwnProcessEndDeathTest, BufferedOutputIsWrittenBeforeTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OwnProcessEnd end;
    // Standard output goes where the death test reads, and the text stays in its buffer
    // (no newline) until the end flushes it.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            std::fputs("written before the end", stdout);
            end.EndOwnProcess(0);
        },
        ::testing::ExitedWithCode(0), "written before the end");
}
}
