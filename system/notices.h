#pragma once
// What Windows sends the window beyond its own messages: Explorer's messages
// let through to an elevated window, and the machine's sleep and wake.
#include <windows.h>

#include <memory>

namespace sys {

// Kept by a window for as long as it wants the machine's sleep and wake
// notices: they stop when this is destroyed.
class SleepWatch {
public:
    virtual ~SleepWatch() = default;
};

class WindowNotices {
public:
    virtual ~WindowNotices() = default;
    // Lets a message through the filter that keeps lower-integrity processes'
    // messages away from an elevated window (Explorer's taskbar is one).
    virtual void AllowMessageFromShell(HWND window, UINT message) = 0;
    // Sends the window the machine's sleep and wake notices (WM_POWERBROADCAST),
    // also where a standby keeps the system in its working state, until the
    // watch returned is destroyed, which the window does before it goes.
    virtual std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) = 0;
};

class WindowsNotices final : public WindowNotices {
public:
    void AllowMessageFromShell(HWND window, UINT message) override;
    std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) override;
};

} // namespace sys
