#include "util/NumberWords.h"
#include <cmath>

namespace {
// Index 0 of each table is unused (no word), except for the ten-to-nineteen table.
const char* const kHundreds[10] = {"", "صد", "دويست", "سيصد", "چهارصد", "پانصد", "ششصد", "هفتصد", "هشتصد", "نهصد"};
const char* const kTens[10] = {"", "", "بيست", "سي", "چهل", "پنجاه", "شصت", "هفتاد", "هشتاد", "نود"};
const char* const kTeens[10] = {
    "ده", "يازده", "دوازده", "سيزده", "چهارده", "پانزده", "شانزده", "هفده", "هجده", "نوزده"};
const char* const kUnits[10] = {"", "يك", "دو", "سه", "چهار", "پنج", "شش", "هفت", "هشت", "نه"};

const char* const kAnd = " و ";
const char* const kThousand = " هزار ";
const char* const kMillion = " ميليون ";
const char* const kBillion = " ميليارد ";

QString word(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Nearest whole number, a tie going to the even neighbour.
double roundHalfEven(double v)
{
    const double lower = std::floor(v);
    const double diff = v - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// The words of a whole (non-negative) number's lowest three digits, with its scale word
// when the group is not zero. fmod on the double keeps this exact without a 64-bit overflow.
QString group(double whole, const char* scale)
{
    const int n = static_cast<int>(std::fmod(whole, 1000.0));
    if (n == 0)
        return QString();
    return ThreeDigitsToWords(n) + (scale ? word(scale) : QString());
}

bool present(const QString& g)
{
    return !g.trimmed().isEmpty();
}
}

QString ThreeDigitsToWords(int n)
{
    QString result;
    const int h = n / 100;
    if (h >= 1 && h <= 9)
        result = word(kHundreds[h]);
    int t = n / 10;
    if (t >= 10)
        t = t % 10;
    const int u = n % 10;
    bool unitsConsumed = false;
    if (t != 0) {
        if (!result.isEmpty())
            result += word(kAnd);
        if (t == 1) {
            result += word(kTeens[u]);
            if (u != 0)
                unitsConsumed = true;
        } else if (t >= 2 && t <= 9) {
            result += word(kTens[t]);
        }
    }
    if (!unitsConsumed && u >= 1 && u <= 9) {
        if (!result.isEmpty())
            result += word(kAnd);
        result += word(kUnits[u]);
    }
    return result;
}

QString NumberToWords(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return QString();
    QString u = group(roundHalfEven(x), nullptr);
    QString t = group(std::trunc(x / 1000.0), kThousand);
    QString m = group(std::trunc(x / 1000000.0), kMillion);
    const QString b = group(std::trunc(x / 1000000000.0), kBillion);
    if (present(u) && present(t))
        u = word(kAnd) + u;
    if (present(t) && present(m))
        t = word(kAnd) + t;
    if (present(m) && present(b))
        m = word(kAnd) + m;
    return b + m + t + u;
}

bool IsAllDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
