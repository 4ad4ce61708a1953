/*
 * Tests the routines that spell numbers in Persian words: ThreeDigitsToWords for 0 to 999,
 * NumberToWords for a double split into billions, millions, thousands and units, and IsAllDigits.
 */
#include "util/NumberWords.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Words used by the expectations, as the routine writes them.
const QString AND = QString::fromUtf8(" و ");
// Scale words carry a blank on both sides, so they join directly to the group words around them.
const QString THOUSAND = QString::fromUtf8(" هزار ");
const QString MILLION = QString::fromUtf8(" ميليون ");
const QString BILLION = QString::fromUtf8(" ميليارد ");
QString w(const char* s)
{
    return QString::fromUtf8(s);
}

struct ThreeCase {
    int n;
    QString expected;
};

TEST(ThreeDigitsToWords, TableOfCases)
{
    // Zero spells as empty text. Ten to twenty are single words, and above that the hundreds, tens
    // and units are joined by the conjunction.
    const ThreeCase cases[] = {
        {0, QString()},
        {7, w("هفت")},
        {10, w("ده")},
        {15, w("پانزده")},
        {19, w("نوزده")},
        {20, w("بيست")},
        {21, w("بيست") + AND + w("يك")},
        {100, w("صد")},
        {105, w("صد") + AND + w("پنج")},
        {110, w("صد") + AND + w("ده")},
        {119, w("صد") + AND + w("نوزده")},
        {340, w("سيصد") + AND + w("چهل")},
        {999, w("نهصد") + AND + w("نود") + AND + w("نه")},
    };
    for (const ThreeCase& c : cases)
        EXPECT_EQ(ThreeDigitsToWords(c.n), c.expected) << c.n;
}

struct AmountCase {
    double x;
    QString expected;
};

// The conjunction joins a group to the next one only when that group is non-empty: 1000001 has
// none between the millions and the one, while 1001000 has one before the thousands.
TEST(NumberToWords, TableOfCases)
{
    const QString one = w("يك"), two = w("دو"), four = w("چهار"), fiveHundred = w("پانصد");
    const double inf = std::numeric_limits<double>::infinity();
    // Negative, NaN and infinite input give empty text, as does anything that rounds to zero.
    const AmountCase cases[] = {
        {0, QString()},
        {-5, QString()},
        {std::nan(""), QString()},
        {inf, QString()},
        {0.5, QString()},  // a tie rounds to the even 0
        {1.5, two},  // ... and to the even 2
        {2.5, two},
        {3.5, four},
        {1000, one + THOUSAND},  // ends with the scale word's blank
        {1500, one + THOUSAND + AND + fiveHundred},
        {2000500, two + MILLION + fiveHundred},  // the empty thousands keep them apart
        {1000001, one + MILLION + one},
        {1001000, one + MILLION + AND + one + THOUSAND},
        {1000000000, one + BILLION},
        {1234567891,
            one + BILLION + AND + w("دويست") + AND + w("سي") + AND + w("چهار") + MILLION + AND + fiveHundred + AND +
                w("شصت") + AND + w("هفت") + THOUSAND + AND + w("هشتصد") + AND + w("نود") + AND + one},
        {1e12, QString()},  // digits above the billions are dropped
        {1e12 + 2, two},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(NumberToWords(c.x), c.expected) << c.x;
}

TEST(IsAllDigits, TableOfCases)
{
    // Only the ASCII digits 0 to 9 count. Any other character, blank, sign or separator gives
    // false, and the empty string gives true.
    const struct {
        QString s;
        bool expected;
    } cases[] = {
        {QString(), true}, {QStringLiteral("0123456789"), true}, {QStringLiteral("12a"), false},
        {QStringLiteral("12 3"), false}, {QStringLiteral(" 1"), false}, {QStringLiteral("-1"), false},
        {QStringLiteral("1.5"), false},
        {QString::fromUtf8("\u06F1\u06F2"), false},  // Persian digits are not digits here
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllDigits(c.s), c.expected) << c.s.toStdString();
}
}
