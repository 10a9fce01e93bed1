#include "programs/width_rule.h"

#include <algorithm>

namespace programs {

bool NeedsMeasuring(int boxWidth, int startWidth)
{
    return boxWidth > startWidth;
}

int FittedDropDownWidth(int startWidth, const std::vector<int>& entryWidths, int allowance)
{
    int width = startWidth;
    for (int entry : entryWidths)
        width = std::max(width, entry);
    return width + allowance;
}

} // namespace programs
