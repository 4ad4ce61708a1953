#include "platform/ProcessEnd.h"
#include <gtest/gtest.h>
#include <QList>

namespace {
TEST(EndOwnProcess, HandlerIsCalledInsteadAndReturns)
{
    QList<int> codes;
    SetProcessEndHandler([&codes](int code) { codes << code; });
    EndOwnProcess();
    EndOwnProcess(3);
    SetProcessEndHandler(nullptr);
    EXPECT_EQ(codes, (QList<int>{0, 3}));
}

TEST(EndOwnProcessDeathTest, EndsThisProcessWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndOwnProcess(7), ::testing::ExitedWithCode(7), "");
}
}
