#pragma once
// The user's browser, elevation, and the shell of the user's desktop, reached
// from this process: what that shell starts runs at the desktop's rights,
// not at ours.
#include <windows.h>

#include <memory>
#include <string>

namespace sys {

// The desktop's shell, kept for one request.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Lets the shell's process bring what it opens in front of this one:
    // Windows gives the foreground only to the process that has it.
    virtual void AllowForeground() = 0;
    // Opens an address as the desktop would; false when the shell refused.
    virtual bool Open(const std::wstring& address) = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // A web address in the user's browser; nothing is reported when that fails.
    virtual void OpenAddress(HWND owner, const std::wstring& address) = 0;
    // Whether this process runs with an administrator's full rights (UAC's
    // "run as administrator"), not a filtered or a standard user's.
    virtual bool RunsElevated() = 0;
    // The desktop's shell, whose browser runs as the user even when this
    // process runs elevated; null where there is none (another shell, a
    // kiosk, Explorer restarting).
    virtual std::unique_ptr<DesktopShell> ReachDesktopShell() = 0;
};

// ShellExecute, and Explorer's desktop with a COM apartment of its own for
// as long as the DesktopShell exists.
class WindowsShell final : public Shell {
public:
    void OpenAddress(HWND owner, const std::wstring& address) override;
    bool RunsElevated() override;
    std::unique_ptr<DesktopShell> ReachDesktopShell() override;
};

} // namespace sys
