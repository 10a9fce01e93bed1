#pragma once
// The shell of the user's desktop, reached from this process: what it starts
// runs at the desktop's rights, not at ours.
#include <memory>
#include <string>

namespace platform {

// The desktop's shell, held for one request.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Lets the shell's process bring what it opens in front of this one:
    // Windows gives the foreground only to the process that has it.
    virtual void AllowForeground() = 0;
    // Opens an address as the desktop would; false when the shell refused.
    virtual bool Open(const std::wstring& address) = 0;
};

// Explorer's desktop, with a COM apartment of its own for as long as it is
// held; null where there is none (another shell, a kiosk, Explorer restarting).
std::unique_ptr<DesktopShell> ReachDesktopShell();

// Whether this process's token is the full one of an administrator (UAC's
// "run as administrator"), not a filtered or a standard user's.
bool ProcessRunsElevated() noexcept;

} // namespace platform
