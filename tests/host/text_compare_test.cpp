// Names compared case aside, as Windows compares file and class names.
#include "core/text_compare.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
};

const Case kCases[] = {
    {L"notepad.exe", L"NOTEPAD.EXE", true},
    {L"ConsoleWindowClass", L"consolewindowclass", true},
    {L"Ľubica.exe", L"ľUBICA.EXE", true},
    {L"Šťastný Žiak", L"šŤASTNÝ žIAK", true},
    {L"ÀÖØÞ", L"àöøþ", true},
    {L"Ÿ", L"ÿ", true},
    {L"ĹĽŇŔŹŻ", L"ĺľňŕźż", true},
    {L"ĀĲŊŒ", L"āĳŋœ", true},
    {L"ΑΩΪΫ", L"αωϊϋ", true},
    {L"ЖЯЁЂЏ", L"жяёђџ", true},
    {L"", L"", true},
    {L"[1] _@~", L"[1] _@~", true},
    // Letters next to each other in the tables stay apart.
    {L"Ľ", L"Ŀ", false},
    {L"ľ", L"ŀ", false},
    {L"×", L"÷", false},
    {L"Σ", L"ς", false},
    // Non-letters that sit 0x20 apart from each other are not cases.
    {L"@", L"`", false},
    {L"[", L"{", false},
    {L"ĸ", L"Ķ", false},
    // Different lengths, also where one is the start of the other.
    {L"dwm.exe", L"dwm.ex", false},
    {L"", L"a", false},
    {L"a", L"aa", false},
};

void ExpectTable(const char* locale)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(core::SameTextIgnoringCase(c.a, c.b), c.same)
            << locale << ": " << testing::PrintToString(std::wstring(c.a)) << " vs "
            << testing::PrintToString(std::wstring(c.b));
        EXPECT_EQ(core::SameTextIgnoringCase(c.b, c.a), c.same);
    }
}

TEST(SameTextIgnoringCase, FoldsLatinLettersAloneAndTheSameInEveryLocale)
{
    // The C locale upper-cases ASCII only, a Slovak one Latin letters too,
    // and a Turkish one maps i to a dotted capital: none of it may count.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ExpectTable("C");
    for (const char* locale : {"sk_SK.UTF-8", "tr_TR.UTF-8", "en_US.UTF-8"})
        if (std::setlocale(LC_ALL, locale)) {
            ExpectTable(locale);
            EXPECT_TRUE(core::SameTextIgnoringCase(L"explorer.exe", L"EXPLORER.EXE")) << locale;
        }
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
