#pragma once
// The result of an attempt to end a process decides what the user is shown.
// The rules are pure: they work on what the process list returns. No Windows
// header here.
#include <ostream>
#include <string>
#include <vector>

#include "core/process_list.h"

namespace core {

enum class EndOutcome {
    Ended,   // the chosen program was ended
    Gone,    // it had exited already, or its id now belongs to another process
    Refused, // it is still running: report it and stay open
    Failed,  // whether it runs could not be determined: report it and stay open
};

// Prints the outcome's name; GoogleTest finds it by this name.
inline void PrintTo(EndOutcome outcome, std::ostream* os)
{
    switch (outcome) {
    case EndOutcome::Ended:
        *os << "Ended";
        return;
    case EndOutcome::Gone:
        *os << "Gone";
        return;
    case EndOutcome::Refused:
        *os << "Refused";
        return;
    case EndOutcome::Failed:
        *os << "Failed";
        return;
    }
    *os << "EndOutcome(" << static_cast<int>(outcome) << ")";
}

EndOutcome DecideEnd(const EndResult& result);

// Whether this user may not end the program at all (another user's, or an
// elevated one). A program that has gone meanwhile, or whose id another
// program now has, is no refusal.
bool EndRefused(const ProcessIdentity& listed, const EndAccess& access);

// Whether a window of this class is a console's: closing it closes every
// program attached to the console.
bool IsConsoleWindow(const std::wstring& className);

// The outcome of several ends together: a refusal or failure of any is reported.
EndOutcome CombinedOutcome(const std::vector<EndOutcome>& outcomes);

// Checked when the countdown starts, so that a refusal is reported at once.
bool AskEndRefused(ProcessList& processes, const ProcessIdentity& chosen);

} // namespace core
