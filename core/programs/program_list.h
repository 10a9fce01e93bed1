#pragma once
// The program list: one entry per titled top-level window, with the process
// behind it. The rules are pure: they work on the facts that the window and
// process lists return. No Windows header here.
#include <vector>

#include "core/process_list.h"
#include "core/programs/program_entry.h"
#include "core/window_list.h"

namespace core {

// The processes whose windows may show another program's (the window
// manager's ghosts of hung windows, the frames of store apps): only their
// windows' details are read.
std::vector<ProcessId> HostsOfOtherWindows(const ProcessTable& processes);

// The entries for these windows: a ghost left out, a frame replaced by the
// app inside, every process looked up in the table.
ProgramList BuildProgramList(const TitledWindows& windows, const ProcessTable& processes);

struct Listing {
    ProgramList entries;
    bool complete = true; // false when the windows could not all be listed
};

// Reads the windows and the known processes, reads what is missing one
// process at a time, and builds the list from it.
Listing ReadProgramList(WindowList& windows, ProcessList& processes);

} // namespace core
