#include "programs/dropdown_width.h"

#include "platform/unique_handle.h"
#include "programs/width_rule.h"

namespace programs {

void FitDropDownWidth(platform::TComboBox& box, const ProgramList& entries, int width,
                      const DropDownWidthServices& services)
{
    RECT bounds = box.BoundsRect();
    if (NeedsMeasuring(bounds.right - bounds.left, width)) {
        LOGFONTW boxFont{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(box.Handle(), WM_GETFONT, 0, 0)), sizeof(boxFont), &boxFont);
        LOGFONTW description{};
        lstrcpynW(description.lfFaceName, boxFont.lfFaceName, LF_FACESIZE);
        description.lfHeight = boxFont.lfHeight;
        description.lfCharSet = boxFont.lfCharSet;
        description.lfWeight = boxFont.lfWeight >= FW_BOLD ? FW_BOLD : FW_NORMAL;

        // Declared in this order so that the DC is released before the font goes.
        platform::UniqueFont font(services.createFont(&description));
        if (font) {
            platform::WindowDC dc(box.Handle(), services.getDC, services.releaseDC);
            platform::SelectGuard select(dc.get(), font.get());
            std::vector<int> widths;
            widths.reserve(entries.size());
            for (const ProgramEntry& entry : entries) {
                SIZE extent{};
                ::GetTextExtentPoint32W(dc.get(), entry.text.c_str(), static_cast<int>(entry.text.size()), &extent);
                widths.push_back(extent.cx);
            }
            width = FittedDropDownWidth(width, widths,
                                        ::GetSystemMetrics(SM_CYVTHUMB) + ::GetSystemMetrics(SM_CXVSCROLL));
        }
    }
    box.SetDroppedWidth(width);
}

} // namespace programs
