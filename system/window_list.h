#pragma once
// The desktop's top-level windows.
#include <vector>

#include "core/window_list.h"

namespace platform {

class DesktopWindows final : public WindowList {
public:
    TitledWindows Titled(const std::vector<ProcessId>& detailsFor) override;
    WindowDetails Details(WindowId window) override;
    WindowState State(WindowId window) override;
    std::vector<WindowState> TopLevelOf(ProcessId owner) override;
    bool NotResponding(WindowId window) override;
    bool AskToClose(WindowId window) override;
};

} // namespace platform
