// An error or warning that comes back unchanged: written once, then counted, then written with
// its count once ten minutes have passed; on a clock the test moves itself.
#include "util/RepeatFilter.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr qint64 kMinute = 60 * 1000;

struct Step {
    const char* text;
    int times;  // the same text so many times at `atMs`
    qint64 atMs;
    std::vector<const char*> written;  // the lines written by these times, in order
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(RepeatFilterTest, RepeatsAreCountedAndToldEveryTenMinutes)
{
    const char* printer = "main tick: receipt printing failed: the printer is off";
    const Case cases[] = {
        {"the same error 100 times within ten minutes, then once after",
            {{printer, 1, 0, {printer}},
                {printer, 99, 9 * kMinute, {}},
                {printer, 1, 10 * kMinute,
                    {"main tick: receipt printing failed: the printer is off (repeated 99 times in the last 10 minutes)"}},
                {printer, 1, 11 * kMinute, {}},
                {printer, 1, 21 * kMinute,
                    {"main tick: receipt printing failed: the printer is off (repeated 1 time in the last 11 minutes)"}}}},
        {"a different text is written at once",
            {{"provider call failed: batch 17", 1, 0, {"provider call failed: batch 17"}},
                {"provider call failed: batch 18", 1, 1000, {"provider call failed: batch 18"}},
                {"provider call failed: batch 17", 3, 2000, {}}}},
        {"a text not repeated in between is written plainly after ten minutes",
            {{"warning: credit low", 1, 0, {"warning: credit low"}},
                {"warning: credit low", 1, 10 * kMinute, {"warning: credit low"}}}},
        {"just under ten minutes is still quiet",
            {{"e", 1, 0, {"e"}}, {"e", 1, 10 * kMinute - 1, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepeatFilter filter;
        for (const Step& step : c.steps) {
            std::vector<QString> written;
            for (int i = 0; i < step.times; ++i) {
                const QString line = filter.Pass(QString::fromUtf8(step.text), step.atMs);
                if (!line.isEmpty())
                    written.push_back(line);
            }
            ASSERT_EQ(written.size(), step.written.size()) << step.text << " at " << step.atMs;
            for (size_t i = 0; i < written.size(); ++i)
                EXPECT_EQ(written[i].toStdString(), step.written[i]);
        }
    }
}

TEST(RepeatFilterTest, RemembersABoundedNumberOfTexts)
{
    RepeatFilter filter;
    for (int i = 0; i <= RepeatFilter::kMaxTexts; ++i)
        EXPECT_FALSE(filter.Pass(QStringLiteral("error %1").arg(i), i).isEmpty());
    // "error 0", written first, was dropped for the last one: it is news again.
    EXPECT_FALSE(filter.Pass(QStringLiteral("error 0"), 100).isEmpty());
    // The others are still remembered.
    EXPECT_TRUE(filter.Pass(QStringLiteral("error %1").arg(RepeatFilter::kMaxTexts), 101).isEmpty());
    EXPECT_TRUE(filter.Pass(QStringLiteral("error 5"), 102).isEmpty());
}

}  // namespace
