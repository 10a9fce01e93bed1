// The drop-down's width: every entry fits beside the scroll bar, and there
// is no room to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/programs/width_rule.h"

using core::FittedDropDownWidth;

TEST(DropDownWidth, EveryEntryFitsBesideTheScrollBarWithNoRoomToSpare)
{
    // The window starts at -1, below any entry's width, and allows for the
    // scroll bar and its thumb (34 pixels at 96 dpi).
    struct Case {
        const char* what;
        int start;
        std::vector<int> entries;
        int allowance;
        int width;
    } cases[] = {
        {"an empty list: the start and the allowance", -1, {}, 33, 32},
        {"one entry", -1, {120}, 34, 154},
        {"the widest entry first", -1, {300, 120, 80}, 34, 334},
        {"the widest entry last", -1, {80, 120, 300}, 34, 334},
        {"the widest among many", -1, {90, 410, 870, 15, 600, 869, 0, 300}, 34, 904},
        {"entries alike: the allowance once, not per entry", -1, {150, 150, 150}, 34, 184},
        {"an empty text measures 0", -1, {0}, 34, 34},
        {"entries narrower than the start: the start", 200, {50, 199}, 34, 234},
        {"an entry as wide as the start", 200, {200}, 34, 234},
        {"an entry a pixel wider than the start", 200, {201}, 34, 235},
        {"no allowance: the widest entry exactly", -1, {150}, 0, 150},
        {"a larger scale's allowance", -1, {450}, 51, 501},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.width, FittedDropDownWidth(c.start, c.entries, c.allowance)) << c.what;
}

// A refresh measures only the entries it has not measured at this scale.
TEST(DropDownWidth, OnlyEntriesNotMeasuredAtThisScaleAreMeasuredAgain)
{
    core::MeasuredWidths measured;
    const std::vector<std::wstring> first{L"Report (edit.exe)", L"Inbox (mail.exe)", L"Report (edit.exe)"};
    auto unmeasured = measured.Unmeasured(first, 96);
    std::sort(unmeasured.begin(), unmeasured.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Inbox (mail.exe)", L"Report (edit.exe)"}), unmeasured);
    measured.Add(unmeasured, {80, 100});
    EXPECT_EQ((std::vector<int>{100, 80, 100}), measured.WidthsOf(first));

    const std::vector<std::wstring> then{L"Inbox (mail.exe)", L"Notes (notes.exe)"};
    EXPECT_EQ(std::vector<std::wstring>{L"Notes (notes.exe)"}, measured.Unmeasured(then, 96));
    measured.Add({L"Notes (notes.exe)"}, {60});
    EXPECT_EQ((std::vector<int>{80, 60}), measured.WidthsOf(then));
    EXPECT_EQ(std::vector<std::wstring>{L"Report (edit.exe)"}, measured.Unmeasured(first, 96))
        << "a text gone from the list is forgotten";

    EXPECT_EQ(std::vector<std::wstring>{L"Inbox (mail.exe)"}, measured.Unmeasured({L"Inbox (mail.exe)"}, 144))
        << "another scale: another font";

    // A text that could not be measured (no DC, say) is measured next time.
    measured.Add({L"Inbox (mail.exe)"}, {-1});
    EXPECT_EQ(std::vector<std::wstring>{L"Inbox (mail.exe)"}, measured.Unmeasured({L"Inbox (mail.exe)"}, 144));
}
