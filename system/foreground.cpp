#include "system/foreground.h"

namespace sys {

HWND WindowsForeground::ForegroundWindow()
{
    return ::GetForegroundWindow();
}

bool WindowsForeground::BringToFront(HWND window)
{
    return ::SetForegroundWindow(window) != FALSE;
}

} // namespace sys
