#include "core/countdown/warning_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::IconTip;
using core::Shortened;
using core::WarningText;

TEST(WarningText, NamesTheEntryAsTheListShowsIt)
{
    EXPECT_EQ(L"O 1 minútu bude ukončený program Report (edit.exe). Uložte si prácu.",
              WarningText(L"Report (edit.exe)"));
    struct Case {
        core::TimeOfDayMs left;
        std::wstring entry, tip;
    } cases[] = {
        {299'000, L"Report (edit.exe)", L"Halvetor: 0:04:59, Report (edit.exe)"},
        {36'000'000, L"Mail (mail.exe)", L"Halvetor: 10:00:00, Mail (mail.exe)"},
        {59'000, L"", L"Halvetor: 0:00:59"}, // nothing to name
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tip, IconTip(c.left, c.entry));
    EXPECT_EQ(L"Halvetor: zatváram Report (edit.exe)", core::ClosingTip(L"Report (edit.exe)"));
    // The seconds until the force, rounded up: 0 only when it comes.
    const struct {
        std::int64_t forceInMs;
        std::wstring tip;
    } closing[] = {
        {8'000, L"Halvetor: zatváram Report (edit.exe), ukončím o 8 s"},
        {7'001, L"Halvetor: zatváram Report (edit.exe), ukončím o 8 s"},
        {20'000, L"Halvetor: zatváram Report (edit.exe), ukončím o 20 s"},
        {1, L"Halvetor: zatváram Report (edit.exe), ukončím o 1 s"},
        {0, L"Halvetor: zatváram Report (edit.exe), ukončím o 0 s"},
    };
    for (const auto& c : closing)
        EXPECT_EQ(c.tip, core::ClosingTip(L"Report (edit.exe)", c.forceInMs));
}

// A long title is cut, the rest of the sentence kept: the area takes no more.
TEST(WarningText, ALongEntryIsShortenedToFitWithTheRestKept)
{
    const std::wstring entry(400, L'x');
    const std::wstring tip = IconTip(299'000, entry);
    EXPECT_EQ(core::kTipMaxChars, tip.size());
    EXPECT_EQ(L"Halvetor: 0:04:59, xx", tip.substr(0, 21));
    EXPECT_EQ(L'…', tip.back());

    const std::wstring closing = core::ClosingTip(entry);
    EXPECT_EQ(core::kTipMaxChars, closing.size());
    EXPECT_EQ(L"Halvetor: zatváram xx", closing.substr(0, 21));
    const std::wstring counting = core::ClosingTip(entry, 28'500);
    EXPECT_EQ(core::kTipMaxChars, counting.size());
    EXPECT_EQ(L"x…, ukončím o 29 s", counting.substr(counting.size() - 18));

    const std::wstring warning = WarningText(entry);
    EXPECT_EQ(core::kWarningMaxChars, warning.size());
    EXPECT_EQ(L"x…. Uložte si prácu.", warning.substr(warning.size() - 20));
}

TEST(WarningText, ShortensWithAnEllipsisNeverInsideASurrogatePair)
{
    const wchar_t high = 0xD83D, low = 0xDE00;
    const std::wstring face{L'a', L'b', high, low, L'c', L'd'};
    struct Case {
        std::size_t max;
        std::wstring shortened;
    } cases[] = {
        {6, face},   {5, std::wstring{L'a', L'b', high, low} + L"…"},
        {4, L"ab…"}, // the pair kept whole or not at all
        {3, L"ab…"}, {1, L"…"},
        {0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shortened, Shortened(face, c.max)) << c.max;
}

} // namespace
