#pragma once
// The message numbers Halvetor's window handles beyond those the Windows
// headers name: its own, in the WM_APP range, each number once, and the one
// of Windows' that the headers here lack.
#include <windows.h>

namespace sys {

// Sent by a control to its parent when an accessibility client (a screen
// reader) first asks the control for its object, the moment to name it;
// lParam: the control's window.
inline constexpr UINT kFirstAccessibleRequest = WM_APP + 1;

// Sent by the notification area icon: clicks on it and on its notification.
inline constexpr UINT kNotificationIconMessage = WM_APP + 2;

// Posted by the process list from another thread when a held process exits;
// wParam is its process id.
inline constexpr UINT kProcessExitedMessage = WM_APP + 3;

// WM_GETDPISCALEDSIZE: sent to a per-monitor aware window before
// WM_DPICHANGED (Windows 10 1703 on).
inline constexpr UINT kGetDpiScaledSize = 0x02E4;

} // namespace sys
