// The drop-down's width: every entry fits beside the scroll bar, and there
// is no room to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/programs/width_rule.h"

using core::FittedDropDownWidth;

TEST(DropDownWidth, EveryEntryFitsBesideTheScrollBarWithNoRoomToSpare)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 200; ++round) {
        const int allowance = std::uniform_int_distribution<int>(0, 60)(random);
        const int start = std::uniform_int_distribution<int>(-1, 400)(random);
        std::vector<int> entries(std::uniform_int_distribution<size_t>(0, 40)(random));
        for (int& e : entries)
            e = std::uniform_int_distribution<int>(0, 900)(random);
        SCOPED_TRACE(testing::Message() << "round " << round);

        const int width = FittedDropDownWidth(start, entries, allowance);
        for (const int e : entries)
            EXPECT_LE(e + allowance, width);
        EXPECT_GE(width, start + allowance) << "never narrower than it started";
        // Something touches the edge: the widest entry, or the start.
        const int widest = entries.empty() ? start : std::max(start, *std::max_element(entries.begin(), entries.end()));
        EXPECT_EQ(widest + allowance, width);
    }
    EXPECT_EQ(-1 + 33, FittedDropDownWidth(-1, {}, 33)) << "an empty list from -1";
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
