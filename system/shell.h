#pragma once
// The user's browser and the desktop's shell, as a role.
#include <windows.h>

#include <memory>
#include <string>

#include "system/desktop_shell.h"

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // A web address in the user's browser; nothing is reported when that fails.
    virtual void OpenAddress(HWND owner, const std::wstring& address) = 0;
    // Whether this process runs with an administrator's full rights.
    virtual bool RunsElevated() = 0;
    // The desktop's shell, whose browser runs as the user even when this
    // process runs elevated; null where there is none.
    virtual std::unique_ptr<DesktopShell> ReachDesktopShell() = 0;
};

} // namespace platform
