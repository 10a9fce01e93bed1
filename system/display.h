#pragma once
// What the display asks of a window: its scale and the high-contrast setting.
// The per-monitor calls are looked up at run time: Windows 7 and 8 lack them.
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// Sent to a per-monitor aware window before WM_DPICHANGED (Windows 10 1703 on).
constexpr UINT kGetDpiScaledSize = 0x02E4;

// Pixels per logical inch of the system, and of the monitor a window is on.
int SystemDpi();
int WindowDpi(HWND window);

// A system metric (a scroll bar's width, a small icon's side) at a scale;
// before Windows 10 the system's figure scaled.
int SystemMetricForDpi(int index, int dpi);

// An icon resource's image for that size, made from a larger image when it
// has none of its own, never blown up from a smaller one; null on failure.
HICON LoadIconOfSize(HINSTANCE instance, int resourceId, int side);

// The window size for a client size at a dpi (the frame's metrics scale too).
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

bool HighContrastOn();

// How wide each text is in a font, drawn in a window; -1 where it could not be measured.
std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts);

} // namespace platform
