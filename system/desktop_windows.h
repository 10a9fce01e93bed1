#pragma once
// The desktop's top-level windows.
#include <vector>

#include "core/window_list.h"

namespace platform {

class DesktopWindows final : public WindowList {
public:
    TitledWindows Titled(const std::vector<ProcessId>& detailsFor) override;
    WindowDetails Details(WindowId window) override;
};

} // namespace platform
