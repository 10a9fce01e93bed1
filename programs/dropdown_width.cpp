#include "programs/dropdown_width.h"

#include "platform/display.h"
#include "platform/unique_handle.h"
#include "programs/width_rule.h"

namespace programs {

namespace {

// The measuring starts below any entry's width.
constexpr int kStartWidth = -1;

// A DC of the box's window, released with that window.
class BoxDC {
public:
    BoxDC(platform::System& system, HWND window) : system_(system), window_(window), dc_(system.GetDC(window)) {}
    BoxDC(const BoxDC&) = delete;
    BoxDC& operator=(const BoxDC&) = delete;
    ~BoxDC()
    {
        if (dc_)
            system_.ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }

private:
    platform::System& system_;
    HWND window_;
    HDC dc_;
};

} // namespace

void FitDropDownWidth(platform::TComboBox& box, const ProgramList& entries, int dpi, platform::System& system)
{
    int width = kStartWidth;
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
        platform::UniqueFont font(system.CreateFont(description));
        if (font) {
            BoxDC dc(system, box.Handle());
            platform::SelectGuard select(dc.get(), font.get());
            std::vector<int> widths;
            widths.reserve(entries.size());
            for (const ProgramEntry& entry : entries) {
                SIZE extent{};
                ::GetTextExtentPoint32W(dc.get(), entry.text.c_str(), static_cast<int>(entry.text.size()), &extent);
                widths.push_back(extent.cx);
            }
            width = FittedDropDownWidth(width, widths,
                                        platform::SystemMetricForDpi(SM_CYVTHUMB, dpi)
                                            + platform::SystemMetricForDpi(SM_CXVSCROLL, dpi));
        }
    }
    box.SetDroppedWidth(width);
}

} // namespace programs
