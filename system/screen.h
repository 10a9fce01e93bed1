#pragma once
// The monitors and their scales, the window manager's frames and cloaking,
// the system's metrics and icons at a scale, fonts and text measures. The
// per-monitor calls are looked up at run time: Windows 7 and 8 lack them.
#include <windows.h>

#include <string>
#include <vector>

#include "core/window_placement.h"
#include "system/unique_handle.h"

namespace sys {

class Screen {
public:
    virtual ~Screen() = default;
    // The primary monitor's area less the taskbar and docked bars.
    virtual core::ScreenRect PrimaryWorkArea() = 0;
    // Pixels per logical inch of the system, and of the monitor a window is on.
    virtual int SystemDpi() = 0;
    virtual int WindowDpi(HWND window) = 0;
    // A system metric (a scroll bar's width, a small icon's side) at a scale;
    // before Windows 10 the system's figure scaled.
    virtual int MetricForDpi(int index, int dpi) = 0;
    // An icon resource's image for that size, made from a larger image when
    // it has none of its own, never blown up from a smaller one; null on failure.
    virtual UniqueIcon IconOfSize(HINSTANCE instance, int resourceId, int side) = 0;
    // The window size for a client size at a scale (the frame's metrics scale too).
    virtual SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) = 0;
    // The frame of a shown window as the user sees it: without the invisible
    // resize borders Windows 10 and later keep around it. The window's own
    // rectangle where there are none.
    virtual core::ScreenRect VisibleFrame(HWND window) = 0;
    // Keeps a window from the user's sight while the window manager still
    // composes it, or shows it again; nothing where Windows can't (before 8).
    virtual void Cloak(HWND window, bool cloaked) = 0;
    // Null when it can't be made.
    virtual UniqueFont MakeFont(const LOGFONTW& description) = 0;
    // How wide each text is in a font, drawn in a window; -1 where it could not be measured.
    virtual std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) = 0;
};

// The monitors through user32 and the window manager, and GDI's text measures.
class WindowsScreen final : public Screen {
public:
    core::ScreenRect PrimaryWorkArea() override;
    int SystemDpi() override;
    int WindowDpi(HWND window) override;
    int MetricForDpi(int index, int dpi) override;
    UniqueIcon IconOfSize(HINSTANCE instance, int resourceId, int side) override;
    SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) override;
    core::ScreenRect VisibleFrame(HWND window) override;
    void Cloak(HWND window, bool cloaked) override;
    UniqueFont MakeFont(const LOGFONTW& description) override;
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override;
};

} // namespace sys
