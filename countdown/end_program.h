#pragma once
// The end of a countdown: the process behind the chosen entry is ended.
#include <windows.h>

#include "countdown/end_decision.h"
#include "platform/system.h"
#include "programs/program_entry.h"

namespace countdown {

// Ends the chosen entry's process with exit code 0, when it is still the
// process that was listed.
EndOutcome EndChosenProgram(platform::System& system, const programs::ProgramEntry& chosen);

// Whether this user may not end the program at all (another user's, or an
// elevated one), asked when the countdown starts. A program that has gone
// meanwhile, or whose id another program now has, is no refusal.
bool EndRefused(platform::System& system, const programs::ProgramEntry& entry);

} // namespace countdown
