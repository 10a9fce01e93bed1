#pragma once
// Which entry is selected after the list is rebuilt. No Windows header here.
#include <optional>

#include "programs/program_entry.h"

namespace programs {

// The entry chosen before, found again by its title and process instance; else
// the first entry of that process instance; else the first entry (also when
// nothing was chosen, and for an empty list, where the box selects nothing).
int ChooseAfterRebuild(const std::optional<ProgramEntry>& before, const ProgramList& after);

} // namespace programs
