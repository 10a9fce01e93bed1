#include "core/programs/width_rule.h"

#include <algorithm>
#include <utility>

namespace core {

std::vector<std::wstring> MeasuredWidths::Unmeasured(const std::vector<std::wstring>& texts, int dpi)
{
    if (dpi != dpi_) {
        widths_.clear();
        dpi_ = dpi;
    }
    std::unordered_map<std::wstring, int> kept;
    std::vector<std::wstring> unmeasured;
    for (const std::wstring& text : texts) {
        if (const auto known = widths_.find(text); known != widths_.end())
            kept.insert(*known);
        else if (!kept.contains(text))
            unmeasured.push_back(text);
    }
    widths_ = std::move(kept);
    std::sort(unmeasured.begin(), unmeasured.end());
    unmeasured.erase(std::unique(unmeasured.begin(), unmeasured.end()), unmeasured.end());
    return unmeasured;
}

void MeasuredWidths::Add(const std::vector<std::wstring>& texts, const std::vector<int>& widths)
{
    for (size_t i = 0; i < texts.size() && i < widths.size(); ++i)
        if (widths[i] >= 0)
            widths_.insert_or_assign(texts[i], widths[i]);
}

std::vector<int> MeasuredWidths::WidthsOf(const std::vector<std::wstring>& texts) const
{
    std::vector<int> widths;
    widths.reserve(texts.size());
    for (const std::wstring& text : texts) {
        const auto known = widths_.find(text);
        if (known != widths_.end())
            widths.push_back(known->second);
    }
    return widths;
}

int FittedDropDownWidth(int startWidth, const std::vector<int>& entryWidths, int allowance)
{
    int width = startWidth;
    for (int entry : entryWidths)
        width = std::max(width, entry);
    return width + allowance;
}

} // namespace core
