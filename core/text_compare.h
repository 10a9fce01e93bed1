#pragma once
// Names (file names, window class names) compared as Windows compares them:
// ordinally, each character upper-cased on its own, whatever the locale.
#include <string_view>

namespace core {

// The upper case of c where it is a letter of Basic Latin, Latin-1 or Latin
// Extended-A (U+0000 .. U+017F) whose upper case has a code of its own;
// c itself otherwise. The dotless i, long s and the letters without an upper
// case (kra, 'n preceded by apostrophe), and every character above U+017F,
// stay as they are.
wchar_t UpperCaseOrdinal(wchar_t c);

// True when a and b are as long and agree character by character after
// UpperCaseOrdinal. Unlike std::towupper, no locale takes part.
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);

} // namespace core
