#include "ui/dropdown_width.h"

#include "core/programs/width_rule.h"
#include "system/screen.h"

namespace ui {

namespace {

// The measuring starts below any entry's width.
constexpr int kStartWidth = -1;

} // namespace

void FitDropDownWidth(ui::kit::TComboBox& box, const core::ProgramList& entries, int dpi, sys::Screen& screen,
                      core::MeasuredWidths& measured)
{
    LOGFONTW boxFont{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(box.Handle(), WM_GETFONT, 0, 0)), sizeof(boxFont), &boxFont);
    LOGFONTW description{};
    lstrcpynW(description.lfFaceName, boxFont.lfFaceName, LF_FACESIZE);
    description.lfHeight = boxFont.lfHeight;
    description.lfCharSet = boxFont.lfCharSet;
    description.lfWeight = boxFont.lfWeight >= FW_BOLD ? FW_BOLD : FW_NORMAL;

    std::vector<std::wstring> texts;
    texts.reserve(entries.size());
    for (const core::ProgramEntry& entry : entries)
        texts.push_back(entry.text);
    bool known = true;
    if (const std::vector<std::wstring> unmeasured = measured.Unmeasured(texts, dpi); !unmeasured.empty()) {
        // If the font can't be made, the drop-down gets the start width. It is
        // deleted after the DC it was measured in is released.
        const sys::UniqueFont font = screen.MakeFont(description);
        if (font)
            measured.Add(unmeasured, screen.TextWidths(box.Handle(), font.get(), unmeasured));
        known = static_cast<bool>(font);
    }
    const int width = known ? core::FittedDropDownWidth(kStartWidth, measured.WidthsOf(texts),
                                                        screen.MetricForDpi(SM_CYVTHUMB, dpi)
                                                            + screen.MetricForDpi(SM_CXVSCROLL, dpi))
                            : kStartWidth;
    box.SetDroppedWidth(width);
}

} // namespace ui
