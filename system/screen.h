#pragma once
// The monitors, scales and text measures, as a role.
#include <windows.h>

#include <string>
#include <vector>

#include "core/window_placement.h"
#include "system/unique_handle.h"

namespace platform {

class Screen {
public:
    virtual ~Screen() = default;
    // The primary monitor's area less the taskbar and docked bars.
    virtual ScreenRect PrimaryWorkArea() = 0;
    // The scale of the monitor a window is on, in pixels per inch.
    virtual int WindowDpi(HWND window) = 0;
    // The frame of a shown window as the user sees it: without the invisible
    // resize borders Windows 10 and later keep around it. The window's own
    // rectangle where there are none.
    virtual ScreenRect VisibleFrame(HWND window) = 0;
    // Keeps a window from the user's sight while the window manager still
    // composes it, or shows it again; nothing where Windows can't (before 8).
    virtual void Cloak(HWND window, bool cloaked) = 0;
    // Null when it can't be made.
    virtual UniqueFont MakeFont(const LOGFONTW& description) = 0;
    // How wide each text is in a font, drawn in a window; -1 where it could not be measured.
    virtual std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) = 0;
};

} // namespace platform
