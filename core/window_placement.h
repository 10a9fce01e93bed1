#pragma once
// Where a window goes on the screen. No Windows header here.

namespace core {

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The top-left corner that centres a window of this size in the area; a
// window larger than the area starts at the area's top-left corner, so its
// caption stays reachable.
ScreenPoint CentredIn(const ScreenRect& area, int width, int height);

} // namespace core
