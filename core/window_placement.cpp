#include "core/window_placement.h"

#include <algorithm>

namespace core {

ScreenPoint CentredIn(const ScreenRect& area, int width, int height)
{
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    return {std::max(x, area.left), std::max(y, area.top)};
}

} // namespace core
