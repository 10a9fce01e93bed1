#pragma once
// The processes attached to a console, as the end step sees them: an
// interface that answers with ids. No Windows header here.
#include <optional>
#include <vector>

#include "core/process_list.h"
#include "core/window_list.h"

namespace platform {

class ConsoleList {
public:
    virtual ~ConsoleList() = default;
    // Every process attached to the console whose window this is, reached
    // through the window's owner, in the console's order; none when the
    // console can't be asked or the owner's console has another window.
    virtual std::optional<std::vector<ProcessId>> Attached(WindowId window, ProcessId owner) = 0;
};

} // namespace platform
