#pragma once
// The width of the list's drop-down part. No Windows header here.
#include <vector>

namespace programs {

// Entries are measured only when the box is wider than the start width.
bool NeedsMeasuring(int boxWidth, int startWidth);

// The widest of the start width and the entries, plus the scroll bar allowance.
int FittedDropDownWidth(int startWidth, const std::vector<int>& entryWidths, int allowance);

} // namespace programs
