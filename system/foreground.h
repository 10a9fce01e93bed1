#pragma once
// Which window the user is in, and bringing ours there.
#include <windows.h>

namespace sys {

class Foreground {
public:
    virtual ~Foreground() = default;
    virtual HWND ForegroundWindow() = 0;
    // False when Windows refused: it gives the foreground only to the process that has it.
    virtual bool BringToFront(HWND window) = 0;
};

class WindowsForeground final : public Foreground {
public:
    HWND ForegroundWindow() override;
    bool BringToFront(HWND window) override;
};

} // namespace sys
