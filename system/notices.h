#pragma once
// What Windows tells the window beyond its own messages: Explorer's messages
// let through to an elevated window, and the machine's sleep and waking.
#include <windows.h>

#include <memory>

namespace sys {

// Held by a window for as long as it hears of the machine's sleep and
// waking: the notices stop when this goes.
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
    // Tells the window of the machine's sleep and waking (WM_POWERBROADCAST),
    // also where a standby keeps the system in its working state, until the
    // answer goes: the window holds it, and lets it go before it goes itself.
    virtual std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) = 0;
};

class WindowsNotices final : public WindowNotices {
public:
    void AllowMessageFromShell(HWND window, UINT message) override;
    std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) override;
};

} // namespace sys
