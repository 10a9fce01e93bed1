#pragma once
// The end of a countdown: the process behind the chosen entry is ended, and
// what became of it decides what the user is told. The rules are pure: they
// run over what the processes answer. No Windows header here.
#include <optional>
#include <string>
#include <vector>

#include "core/console_list.h"
#include "core/process_list.h"
#include "core/programs/program_entry.h"
#include "core/window_list.h"

namespace countdown {

enum class EndOutcome {
    Ended,   // the chosen program was ended
    Gone,    // it had exited already, or its id now belongs to another process
    Refused, // it is still running: report it and stay open
    Failed,  // whether it runs could not be told: report it and stay open
};

EndOutcome DecideEnd(const platform::EndResult& result);

// Whether this user may not end the program at all (another user's, or an
// elevated one). A program that has gone meanwhile, or whose id another
// program now has, is no refusal.
bool EndRefused(const platform::ProcessIdentity& listed, const platform::EndAccess& access);

// Whether the chosen program still runs, by the processes known to run: the
// same id, and the same creation time where one was listed.
bool StillRuns(const platform::ProcessTable& known, const platform::ProcessIdentity& chosen);

// Ends the chosen process with exit code 0, when it is still the one listed.
EndOutcome EndListedProcess(platform::ProcessList& processes, const platform::ProcessIdentity& chosen);

// Whether a window of this class is a console's: its program is ended as
// closing the window would, every process attached to the console with it.
bool IsConsoleWindow(const std::wstring& className);

// The processes ended for the chosen program, in turn: with a console
// window, every process attached to its console, the programs in it before
// the console's first process (the window's owner, mostly its shell); else,
// or when the console could not be asked, the owner alone. Those read from
// the console are known by their ids alone: they have them now. This process
// is never among them, though it is attached while it asks; it is ended only
// as the chosen owner.
std::vector<platform::ProcessIdentity> ProcessesToEnd(const platform::ProcessIdentity& owner,
                                                      const std::optional<std::vector<platform::ProcessId>>& attached,
                                                      platform::ProcessId self);

// What several ends come to together: a refusal or failure of any is told.
EndOutcome CombinedOutcome(const std::vector<EndOutcome>& outcomes);

// What the end of the chosen entry asks.
struct EndRoles {
    platform::ProcessList& processes;
    platform::WindowList& windows;
    platform::ConsoleList& consoles;
};

// Ends the chosen entry's program, every process of its console with it
// when its window is a console's; self is this process.
EndOutcome EndEntry(const EndRoles& roles, const programs::ProgramEntry& chosen, platform::ProcessId self);

// Asked when the countdown starts, so that a refusal is said at once.
bool AskEndRefused(platform::ProcessList& processes, const platform::ProcessIdentity& chosen);

} // namespace countdown
