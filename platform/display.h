#pragma once
// What the display asks of a window: its scale and the high-contrast setting.
// The per-monitor calls are looked up at run time: Windows 7 and 8 lack them.
#include <windows.h>

namespace platform {

// Sent to a per-monitor aware window before WM_DPICHANGED (Windows 10 1703 on).
constexpr UINT kGetDpiScaledSize = 0x02E4;

// Pixels per logical inch of the system, and of the monitor a window is on.
int SystemDpi();
int WindowDpi(HWND window);

// The window size for a client size at a dpi (the frame's metrics scale too).
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

bool HighContrastOn();

} // namespace platform
