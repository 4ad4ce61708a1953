// Phone numbers in texts the status server shows keep only their ends.
#include "util/PhoneMask.h"
#include <gtest/gtest.h>

TEST(PhoneMask, NumbersOfSevenToFifteenDigitsWhereverTheyStand)
{
    // Each case pairs an input text with what MaskPhones must return.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"09121234567", "0912***4567"},
        {"+989121234567", "+9891***4567"},
        {"from 09121234567 on line 30001234", "from 0912***4567 on line 30***34"},
        {"sms to 09121234567,09351112222 failed", "sms to 0912***4567,0935***2222 failed"},
        {"message 123456: send state 3", "message 123456: send state 3"},
        {"1234567", "12***67"},
        {"1234567890123456", "1234567890123456"},  // longer than any phone number
        {"2026-12-16 00:36:46", "2026-12-16 00:36:46"},
        {"\xdb\xb0\xdb\xb9\xdb\xb1\xdb\xb2\xdb\xb1\xdb\xb2\xdb\xb3\xdb\xb4\xdb\xb5\xdb\xb6\xdb\xb7",
            "\xdb\xb0\xdb\xb9\xdb\xb1\xdb\xb2***\xdb\xb4\xdb\xb5\xdb\xb6\xdb\xb7"},  // Persian digits
        {"", ""},
    };
    // Both sides are read as UTF-8, so the multi-byte digit case is compared as text, not as
    // bytes.
    for (const auto& c : cases)
        EXPECT_EQ(MaskPhones(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}
