#pragma once
// The shell's ShellExecute and the desktop's shell.
#include <windows.h>

#include "system/shell.h"

namespace platform {

class WindowsShell final : public Shell {
public:
    void OpenAddress(HWND owner, const std::wstring& address) override;
    bool RunsElevated() override;
    std::unique_ptr<DesktopShell> ReachDesktopShell() override;
};

} // namespace platform
