#pragma once
// The program list: one entry per titled top-level window, with the process
// behind it. The rules are pure: they run over facts that the windows and the
// processes answer. No Windows header here.
#include <vector>

#include "core/process_list.h"
#include "core/programs/program_entry.h"
#include "core/window_list.h"

namespace core {

// The processes whose windows may show another program's (the window
// manager's ghosts of hung windows, the frames of store apps): only their
// windows are asked what they are.
std::vector<ProcessId> HostsOfOtherWindows(const ProcessTable& processes);

// The entries for these windows: a ghost left out, a frame replaced by the
// app inside, every process looked up in the table.
ProgramList BuildProgramList(const TitledWindows& windows, const ProcessTable& processes);

struct Listing {
    ProgramList entries;
    bool complete = true; // false when the windows could not all be listed
};

// Asks the windows and the processes known, fills what they lack process
// by process, and builds the list from it.
Listing ReadProgramList(WindowList& windows, ProcessList& processes);

} // namespace core
