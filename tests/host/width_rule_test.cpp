#include <gtest/gtest.h>

#include "programs/width_rule.h"

using programs::FittedDropDownWidth;
using programs::NeedsMeasuring;

TEST(DropDownWidth, WidestOfStartAndEntriesPlusAllowance)
{
    constexpr int allowance = 33;
    struct Case {
        const char* what;
        int start;
        std::vector<int> entries;
        int expected;
    } cases[] = {
        {"empty list from -1", -1, {}, -1 + allowance},
        {"one wide entry decides alone", -1, {40, 310, 120}, 310 + allowance},
        {"entries narrower than the start change nothing", 200, {40, 199, 120}, 200 + allowance},
        {"the maximum starts from the start width, not from 0", -1, {0}, 0 + allowance},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FittedDropDownWidth(c.start, c.entries, allowance)) << c.what;
}

TEST(DropDownWidth, MeasuresOnlyWhenTheBoxIsWiderThanTheStartWidth)
{
    EXPECT_TRUE(NeedsMeasuring(168, -1));
    EXPECT_TRUE(NeedsMeasuring(168, 167));
    EXPECT_FALSE(NeedsMeasuring(168, 168));
    EXPECT_FALSE(NeedsMeasuring(168, 500));
}
