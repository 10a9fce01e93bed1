#pragma once
// Which window the user is in, as a role.
#include <windows.h>

namespace platform {

// Which window the user is in, and bringing ours there.
class Foreground {
public:
    virtual ~Foreground() = default;
    virtual HWND ForegroundWindow() = 0;
    // False when Windows refused: it gives the foreground only to the process that has it.
    virtual bool BringToFront(HWND window) = 0;
};

} // namespace platform
