#pragma once
// The monitors through user32 and the window manager, and GDI's text measures.
#include <windows.h>

#include "system/screen.h"

namespace platform {

class WindowsScreen final : public Screen {
public:
    ScreenRect PrimaryWorkArea() override;
    int WindowDpi(HWND window) override;
    ScreenRect VisibleFrame(HWND window) override;
    void Cloak(HWND window, bool cloaked) override;
    UniqueFont MakeFont(const LOGFONTW& description) override;
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override;
};

} // namespace platform
