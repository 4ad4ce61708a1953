#include "platform/linux/OwnProcessEnd.h"
#include <cstdio>
#include <gmock/gmock.h>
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

// The three ways, each with text left in the output buffer and an exit handler: which of them
// still reach the output tells the ways apart.
TEST(OwnProcessEndDeathTest, EachWayRunsWhatItSays)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (OwnProcessEnd::*end)(int);
        bool flushes, runsExitHandlers;
    } cases[] = {
        {"end", &OwnProcessEnd::EndOwnProcess, true, false},
        {"terminate", &OwnProcessEnd::TerminateOwnProcess, false, false},
        {"halt", &OwnProcessEnd::HaltOwnProcess, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnProcessEnd end;
        auto body = [&] {
            std::fflush(stdout);
            dup2(2, 1);
            std::atexit([] { std::fputs("[exit handler]", stdout); });
            std::fputs("[buffered]", stdout);
            (end.*c.end)(3);
        };
        using ::testing::HasSubstr;
        using ::testing::Not;
        const auto buffered = c.flushes ? ::testing::Matcher<const std::string&>(HasSubstr("[buffered]"))
                                        : ::testing::Matcher<const std::string&>(Not(HasSubstr("[buffered]")));
        const auto handler = c.runsExitHandlers
            ? ::testing::Matcher<const std::string&>(HasSubstr("[exit handler]"))
            : ::testing::Matcher<const std::string&>(Not(HasSubstr("[exit handler]")));
        EXPECT_EXIT(body(), ::testing::ExitedWithCode(3), ::testing::AllOf(buffered, handler));
    }
}
}
