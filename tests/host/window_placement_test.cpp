#include <gtest/gtest.h>

#include "core/window_placement.h"

using core::CentredIn;
using core::ScreenPoint;
using core::ScreenRect;

TEST(WindowPlacement, CentresInTheAreaAndKeepsALargerWindowAtItsTopLeft)
{
    struct Case {
        const char* what;
        ScreenRect area;
        int width, height;
        ScreenPoint expected;
    } cases[] = {
        {"centred", {0, 0, 1920, 1040}, 360, 114, {780, 463}},
        {"a taskbar on the left moves the area", {62, 0, 1920, 1080}, 360, 114, {811, 483}},
        {"a taskbar on top", {0, 40, 1024, 768}, 360, 114, {332, 347}},
        {"an odd difference rounds towards the top-left", {0, 0, 101, 101}, 10, 10, {45, 45}},
        {"exactly as large", {0, 40, 360, 154}, 360, 114, {0, 40}},
        {"wider than the area", {0, 40, 320, 480}, 360, 114, {0, 203}},
        {"taller than the area", {10, 40, 800, 100}, 360, 114, {225, 40}},
        {"larger both ways", {-1280, 0, 0, 1024}, 2000, 1200, {-1280, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CentredIn(c.area, c.width, c.height)) << c.what;
}
