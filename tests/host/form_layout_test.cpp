#include <gtest/gtest.h>

#include "ui/form_layout.h"

using ui::Box;
using ui::FormLayoutFor;
using ui::ScaleForDpi;

TEST(FormLayout, ScalesRoundingHalvesAwayFromZero)
{
    struct Case {
        int value, dpi, expected;
    } cases[] = {
        {344, 96, 344}, {75, 144, 113},  {75, 120, 94},   {-11, 120, -14}, {-12, 144, -18},
        {-11, 144, -17}, {14, 120, 18},  {0, 192, 0},     {1, 48, 1},      {-1, 48, -1},
        {24, 192, 48},   {7, 144, 11},   {-11, 96, -11},  {200, 168, 350},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ScaleForDpi(c.value, c.dpi)) << c.value << " at " << c.dpi;
}

TEST(FormLayout, At96DpiIsTheDesignedLayout)
{
    const auto l = FormLayoutFor(96);
    EXPECT_EQ(344, l.clientWidth);
    EXPECT_EQ(75, l.clientHeight);
    EXPECT_EQ(-11, l.formFontHeight);
    EXPECT_EQ(-12, l.controlFontHeight);
    EXPECT_EQ((Box{9, 11, 104, 14}), l.label1);
    EXPECT_EQ((Box{22, 46, 91, 14}), l.label2);
    EXPECT_EQ((Box{123, 8, 168, 22}), l.list);
    EXPECT_EQ(14, l.listItemHeight);
    EXPECT_EQ((Box{123, 41, 84, 24}), l.picker);
    EXPECT_EQ((Box{216, 41, 75, 24}), l.startButton);
    EXPECT_EQ(4, l.startGlyphMargin);
    EXPECT_EQ((Box{304, 7, 24, 24}), l.refreshButton);
    EXPECT_EQ((Box{304, 41, 24, 24}), l.helpButton);
    EXPECT_EQ(l, FormLayoutFor(0)) << "an unknown scale is taken as 96 dpi";
}

TEST(FormLayout, ScalesEachPositionAndSizeOnItsOwn)
{
    const auto at120 = FormLayoutFor(120);
    EXPECT_EQ(430, at120.clientWidth);
    EXPECT_EQ(94, at120.clientHeight);
    EXPECT_EQ(-14, at120.formFontHeight);
    EXPECT_EQ(-15, at120.controlFontHeight);
    EXPECT_EQ((Box{154, 10, 210, 28}), at120.list);
    EXPECT_EQ(18, at120.listItemHeight);
    EXPECT_EQ((Box{270, 51, 94, 30}), at120.startButton);
    EXPECT_EQ((Box{380, 9, 30, 30}), at120.refreshButton);

    const auto at144 = FormLayoutFor(144);
    EXPECT_EQ(516, at144.clientWidth);
    EXPECT_EQ(113, at144.clientHeight);
    EXPECT_EQ((Box{185, 62, 126, 36}), at144.picker);
    EXPECT_EQ((Box{456, 62, 36, 36}), at144.helpButton);

    const auto at96 = FormLayoutFor(96), at192 = FormLayoutFor(192);
    EXPECT_EQ(2 * at96.clientWidth, at192.clientWidth);
    EXPECT_EQ(2 * at96.controlFontHeight, at192.controlFontHeight);
    EXPECT_EQ((Box{2 * 216, 2 * 41, 2 * 75, 2 * 24}), at192.startButton);
}

TEST(FormLayout, PicturesAreDrawnDoubleFrom144Dpi)
{
    struct Case {
        int dpi, scale;
    } cases[] = {{96, 1}, {120, 1}, {143, 1}, {144, 2}, {168, 2}, {192, 2}, {288, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.scale, ui::PictureScaleFor(c.dpi)) << c.dpi;
}
