#pragma once
// The end of a countdown: the process behind the chosen entry is ended.
#include <windows.h>

#include "countdown/end_decision.h"
#include "programs/program_entry.h"

namespace countdown {

// Seams for refusals and failures Wine won't produce for our own test programs.
struct EndServices {
    HANDLE(WINAPI* openProcess)(DWORD, BOOL, DWORD) = ::OpenProcess;
    BOOL(WINAPI* terminateProcess)(HANDLE, UINT) = ::TerminateProcess;
    // How the process snapshot's functions are found in kernel32.
    FARPROC(WINAPI* findFunction)(HMODULE, LPCSTR) = ::GetProcAddress;
};

// Ends the chosen entry's process with exit code 0, when it is still the
// process that was listed. No entry (an empty list) ends nothing.
EndOutcome EndChosenProgram(const programs::ProgramEntry* chosen, const EndServices& services = {});

// Whether this user may not end the program at all (another user's, or an
// elevated one), asked when the countdown starts. A program that has gone
// meanwhile is no refusal.
bool EndRefused(const programs::ProgramEntry& entry, const EndServices& services = {});

} // namespace countdown
