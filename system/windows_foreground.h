#pragma once
// The foreground window.
#include <windows.h>

#include "system/foreground.h"

namespace platform {

class WindowsForeground final : public Foreground {
public:
    HWND ForegroundWindow() override;
    bool BringToFront(HWND window) override;
};

} // namespace platform
