// The [Retry] section a fault writes into the gateway's InitPrg.ini, its time-scaled form, and
// how long a fault must let a message wait before it counts it as stuck.
#include "RetrySettings.h"

#include <gtest/gtest.h>

TEST(FaultRetrySettings, DefaultSectionAsTheGatewayReadsIt)
{
    EXPECT_EQ(RetrySettings().IniSection(),
        QByteArray("[Retry]\r\nNeverReceivedAfterSec=180\r\nDelaysSec=60,120,300,600,1800\r\nLimitHours=24\r\n"
                   "RestSec=180\r\n"));
}

TEST(FaultRetrySettings, ShortenedTwentyFoldKeepsTheLimit)
{
    const RetrySettings s = RetrySettings().Shortened(20);
    EXPECT_EQ(s.Describe(), "NeverReceivedAfterSec=9 DelaysSec=3,6,15,30,90 LimitHours=24 RestSec=9");
    EXPECT_EQ(RetrySettings().Shortened(1).Describe(), RetrySettings().Describe());
    EXPECT_EQ(RetrySettings().Shortened(1000).Describe(),
        "NeverReceivedAfterSec=1 DelaysSec=1,1,1,1,1 LimitHours=24 RestSec=1")
        << "no wait drops to 0";
}

TEST(FaultRetrySettings, DelayAfterTheNthCallRepeatsTheLast)
{
    const RetrySettings s;
    EXPECT_EQ(s.DelayAfterCall(1), 60);
    EXPECT_EQ(s.DelayAfterCall(5), 1800);
    EXPECT_EQ(s.DelayAfterCall(9), 1800);
}

TEST(FaultRetrySettings, LongestWaitGrowsWithTheOutage)
{
    const RetrySettings real;
    // 25 s: one unanswered call; believe time, a rest, the first delay.
    EXPECT_EQ(real.LongestWaitAfter(25), 180 + 180 + 60);
    // 30 minutes: calls 240, 540, 1020 and 1800 s apart from the first: the fifth delay.
    EXPECT_EQ(real.LongestWaitAfter(1800), 180 + 180 + 1800);
    EXPECT_EQ(real.LongestWait(), 180 + 180 + 1800);
    const RetrySettings scaled = real.Shortened(20);
    EXPECT_EQ(scaled.LongestWaitAfter(90), 9 + 9 + 90);
    EXPECT_EQ(scaled.LongestWaitAfter(20), 9 + 9 + 6);
}
