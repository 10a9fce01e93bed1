#include "system/foreground.h"

namespace platform {

HWND WindowsForeground::ForegroundWindow()
{
    return ::GetForegroundWindow();
}

bool WindowsForeground::BringToFront(HWND window)
{
    return ::SetForegroundWindow(window) != FALSE;
}

} // namespace platform
