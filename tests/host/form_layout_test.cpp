// What the window's layout must be at every scale, not how it is computed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/form_layout.h"

using core::Box;
using core::FormLayout;
using core::FormLayoutFor;

namespace {

const int kScales[] = {96, 108, 120, 144, 168, 192, 216, 240, 288, 384};

struct Named {
    const char* name;
    Box box;
};

std::vector<Named> Places(const FormLayout& l)
{
    return {{"label 1", l.label1},    {"label 2", l.label2},        {"list", l.list},      {"picker", l.picker},
            {"start", l.startButton}, {"refresh", l.refreshButton}, {"help", l.helpButton}};
}

bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
           && b.top < a.top + a.height;
}

// Whether b's vertical span takes in a's middle: side by side on one line.
bool OnOneLine(const Box& a, const Box& b)
{
    const int middle = a.top + a.height / 2;
    return middle >= b.top && middle < b.top + b.height;
}

TEST(FormLayout, AtEveryScaleEverythingIsInsideTheWindowAndNothingOverlaps)
{
    for (const int dpi : kScales) {
        SCOPED_TRACE(dpi);
        const FormLayout l = FormLayoutFor(dpi);
        const auto places = Places(l);
        for (const auto& [name, box] : places) {
            EXPECT_GT(box.width, 0) << name;
            EXPECT_GT(box.height, 0) << name;
            EXPECT_GE(box.left, 0) << name;
            EXPECT_GE(box.top, 0) << name;
            EXPECT_LE(box.left + box.width, l.clientWidth) << name;
            EXPECT_LE(box.top + box.height, l.clientHeight) << name;
        }
        for (size_t i = 0; i < places.size(); ++i)
            for (size_t j = i + 1; j < places.size(); ++j)
                EXPECT_FALSE(Overlap(places[i].box, places[j].box)) << places[i].name << " and " << places[j].name;
        // The open list drops below the window; its entries fit it.
        EXPECT_GT(l.listDropHeight, l.list.height);
        EXPECT_GE(l.listDropHeight - l.list.height, l.listVisibleItems * l.listItemHeight);
    }
}

TEST(FormLayout, EachLabelIsLeftOfItsControlOnOneLine)
{
    for (const int dpi : kScales) {
        SCOPED_TRACE(dpi);
        const FormLayout l = FormLayoutFor(dpi);
        for (const auto& [label, control] : {std::pair{l.label1, l.list}, std::pair{l.label2, l.picker}}) {
            EXPECT_LE(label.left + label.width, control.left);
            EXPECT_TRUE(OnOneLine(label, control));
        }
        // The labels end in one column, within a pixel of rounding.
        EXPECT_NEAR(l.label1.left + l.label1.width, l.label2.left + l.label2.width, 1);
        EXPECT_EQ(l.list.left, l.picker.left);
        // The picture buttons sit in one column right of the list and the start button.
        EXPECT_EQ(l.refreshButton.left, l.helpButton.left);
        EXPECT_TRUE(OnOneLine(l.refreshButton, l.list));
        EXPECT_TRUE(OnOneLine(l.helpButton, l.startButton));
    }
}

// Every place and size follows the scale within a pixel of rounding, so that
// no gap closes or opens at a scale of its own; fonts grow with it.
TEST(FormLayout, EveryPlaceFollowsTheScaleWithinAPixel)
{
    const FormLayout at96 = FormLayoutFor(core::kDesignDpi);
    EXPECT_EQ(at96, FormLayoutFor(0)) << "an unknown scale is taken as the design's";
    for (const int dpi : kScales) {
        SCOPED_TRACE(dpi);
        const FormLayout l = FormLayoutFor(dpi);
        const double factor = dpi / double(core::kDesignDpi);
        const auto near = [&](int scaled, int design) { return std::abs(scaled - design * factor) <= 0.5 + 1e-9; };
        EXPECT_TRUE(near(l.clientWidth, at96.clientWidth));
        EXPECT_TRUE(near(l.clientHeight, at96.clientHeight));
        EXPECT_TRUE(near(l.formFontHeight, at96.formFontHeight));
        EXPECT_TRUE(near(l.controlFontHeight, at96.controlFontHeight));
        EXPECT_TRUE(near(l.listItemHeight, at96.listItemHeight));
        EXPECT_EQ(at96.listVisibleItems, l.listVisibleItems);
        const auto places = Places(l), design = Places(at96);
        for (size_t i = 0; i < places.size(); ++i) {
            const Box& b = places[i].box;
            const Box& d = design[i].box;
            EXPECT_TRUE(near(b.left, d.left) && near(b.top, d.top) && near(b.width, d.width)
                        && near(b.height, d.height))
                << places[i].name;
        }
    }
}

TEST(FormLayout, ScalingRoundsHalvesAwayFromZeroAsWindowsDoes)
{
    struct Case {
        int value, dpi, expected;
    } cases[] = {{75, 144, 113}, {-11, 144, -17}, {-11, 120, -14}, {7, 144, 11}, {1, 48, 1}, {-1, 48, -1}, {0, 192, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, core::ScaleForDpi(c.value, c.dpi)) << c.value << " at " << c.dpi;
}

TEST(FormLayout, PicturesAreDrawnDoubleFrom144Dpi)
{
    struct Case {
        int dpi, scale;
    } cases[] = {{96, 1}, {120, 1}, {143, 1}, {144, 2}, {168, 2}, {192, 2}, {288, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.scale, core::PictureScaleFor(c.dpi)) << c.dpi;
}

} // namespace
