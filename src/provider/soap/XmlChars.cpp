#include "provider/soap/XmlChars.h"

#include <cstdint>
#include <cstring>

namespace {

// Whether eight bytes are all ASCII characters of XML 1.0 (none below 0x20, none above 0x7F).
// Tab, line feed and carriage return are left to the byte-wise check.
bool plainAscii(const unsigned char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    constexpr std::uint64_t space = 0x2020202020202020ULL;
    return ((w | ((w - space) & ~w)) & high) == 0;
}

}  // namespace

bool IsXmlUtf8(QByteArrayView bytes)
{
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // the shortest form's smallest value
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8 && plainAscii(p)) {
            p += 8;
            continue;
        }
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (!IsXmlChar(lead))
                return false;
            ++p;
            continue;
        }
        int n;
        char32_t c;
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (end - p < n)
            return false;
        for (int i = 1; i < n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < kLeast[n] || !IsXmlChar(c))
            return false;
        p += n;
    }
    return true;
}
