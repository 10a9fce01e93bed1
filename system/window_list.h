#pragma once
// The desktop's top-level windows.
#include <vector>

#include "core/window_list.h"

namespace sys {

class DesktopWindows final : public core::WindowList {
public:
    core::TitledWindows Titled(const std::vector<core::ProcessId>& detailsFor) override;
    core::WindowDetails Details(core::WindowId window) override;
    core::WindowState State(core::WindowId window) override;
    std::vector<core::WindowState> TopLevelOf(core::ProcessId owner) override;
    bool AskToClose(core::WindowId window) override;
};

} // namespace sys
