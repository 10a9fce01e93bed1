#pragma once
// Texts compared case aside as Windows compares names (file names, window
// class names): ordinally, each character upper-cased on its own, whatever
// the locale. The time text's markers are matched the same way.
#include <string_view>

namespace core {

// The upper case of c where it is a letter of Basic Latin, Latin-1, Latin
// Extended-A (U+0000 .. U+017F), basic Greek (U+0391 .. U+03CB) or basic
// Cyrillic (U+0400 .. U+045F) whose upper case has a code of its own; c
// itself otherwise. The dotless i, long s, final sigma and the letters
// without an upper case (kra, 'n preceded by apostrophe), and every other
// character, stay as they are.
wchar_t UpperCaseOrdinal(wchar_t c);

// True when a and b are as long and agree character by character after
// UpperCaseOrdinal. Unlike std::towupper, no locale takes part.
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);

} // namespace core
