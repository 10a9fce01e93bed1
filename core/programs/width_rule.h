#pragma once
// The width of the list's drop-down part. No Windows header here.
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

// The widest of the start width and the entries, plus the scroll bar allowance.
int FittedDropDownWidth(int startWidth, const std::vector<int>& entryWidths, int allowance);

// The widths of entries measured before, in the font of one scale: a
// refresh measures only the entries it has not seen.
class MeasuredWidths {
public:
    // The texts not measured at this scale. What was measured at another
    // scale, or for texts no longer shown, is forgotten.
    std::vector<std::wstring> Unmeasured(const std::vector<std::wstring>& texts, int dpi);
    // A width below 0 (not measured) is kept for none: the text is measured again.
    void Add(const std::vector<std::wstring>& texts, const std::vector<int>& widths);
    // Measured ones only; a text not measured counts as nothing.
    std::vector<int> WidthsOf(const std::vector<std::wstring>& texts) const;

private:
    int dpi_ = 0;
    std::unordered_map<std::wstring, int> widths_;
};

} // namespace core
