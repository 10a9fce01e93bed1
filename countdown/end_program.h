#pragma once
// The end of a countdown: the process behind the selected entry is ended.
#include <windows.h>

#include <cstdint>

#include "countdown/end_decision.h"
#include "programs/program_entry.h"

namespace countdown {

// The id taken from the process table at the last end step.
extern std::uint32_t TargetPid;

// Seams for refusals Wine won't produce for our own test programs.
struct EndServices {
    HANDLE(WINAPI* openProcess)(DWORD, BOOL, DWORD) = ::OpenProcess;
    BOOL(WINAPI* terminateProcess)(HANDLE, UINT) = ::TerminateProcess;
};

// Ends the process listed at the selected index with exit code 0, when it is
// still the process that was listed.
EndOutcome EndChosenProgram(int selectedIndex, const EndServices& services = {});

// Whether this user may not end the program at all (another user's, or an
// elevated one), asked when the countdown starts. A program that has gone
// meanwhile is no refusal.
bool EndRefused(const programs::ProgramEntry& entry, const EndServices& services = {});

} // namespace countdown
