#pragma once
// The processes attached to a console, as the end step sees them: an
// interface that returns their ids. No Windows header here.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/process_list.h"
#include "core/window_list.h"

namespace core {

// A console's whole process list from a call that fills a buffer and returns
// how many there are, as GetConsoleProcessList does: called again with room
// for them all for as long as the console gained processes in between; empty
// when the call fails.
std::vector<ProcessId> WholeProcessList(const std::function<std::uint32_t(ProcessId* ids, std::uint32_t room)>& list);

class ConsoleList {
public:
    virtual ~ConsoleList() = default;
    // Every process attached to the console whose window this is, reached
    // through a process attached to it (the window's owner), in the
    // console's order, each with its creation time read while attached;
    // none when the console can't be read or that process's console has
    // another window.
    virtual std::optional<std::vector<ProcessIdentity>> Attached(WindowId window, ProcessId through) = 0;
};

} // namespace core
