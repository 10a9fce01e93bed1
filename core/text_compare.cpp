#include "core/text_compare.h"

#include <algorithm>

namespace core {

wchar_t UpperCaseOrdinal(wchar_t c)
{
    const auto code = static_cast<unsigned>(c);
    if (code >= L'a' && code <= L'z')
        return static_cast<wchar_t>(code - 0x20);
    // Latin-1: à .. þ but the division sign; ÿ's upper case is in Extended-A.
    if (code >= 0xE0 && code <= 0xFE && code != 0xF7)
        return static_cast<wchar_t>(code - 0x20);
    if (code == 0xFF)
        return static_cast<wchar_t>(0x178);
    // Latin Extended-A: pairs of upper then lower, even or odd first.
    const bool evenPairs = (code >= 0x100 && code <= 0x12F) || (code >= 0x132 && code <= 0x137)
                           || (code >= 0x14A && code <= 0x177);
    const bool oddPairs = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
    if ((evenPairs && code % 2 == 1) || (oddPairs && code % 2 == 0))
        return static_cast<wchar_t>(code - 1);
    // Greek α .. ϋ, the final sigma ς left as it is.
    if (code >= 0x3B1 && code <= 0x3CB && code != 0x3C2)
        return static_cast<wchar_t>(code - 0x20);
    // Cyrillic а .. я, then ѐ .. џ.
    if (code >= 0x430 && code <= 0x44F)
        return static_cast<wchar_t>(code - 0x20);
    if (code >= 0x450 && code <= 0x45F)
        return static_cast<wchar_t>(code - 0x50);
    return c;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return UpperCaseOrdinal(x) == UpperCaseOrdinal(y); });
}

} // namespace core
