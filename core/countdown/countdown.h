#pragma once
// The countdown as one value: whether it runs, its deadline, the span it
// started with, and its target, the program the user chose. The window hands
// it clock readings and what the user does, and applies what it answers.
// No Windows header here.
#include <cstdint>
#include <optional>
#include <ostream>
#include <variant>

#include "core/countdown/deadline.h"
#include "core/programs/program_entry.h"

namespace core {

// What an answer tells the window to do.
enum class State {
    Stopped,       // no countdown runs: nothing to show
    Running,       // show the time left and tick again
    EndProgram,    // over: the target is to be ended
    ProgramGone,   // over: the chosen program has gone from the list; nothing is ended, Halvetor closes
    NothingChosen, // over: nothing was ever chosen (an empty list); Halvetor stays open
};

// Prints the state's name; GoogleTest finds it by this name.
inline void PrintTo(State state, std::ostream* os)
{
    switch (state) {
    case State::Stopped:
        *os << "Stopped";
        return;
    case State::Running:
        *os << "Running";
        return;
    case State::EndProgram:
        *os << "EndProgram";
        return;
    case State::ProgramGone:
        *os << "ProgramGone";
        return;
    case State::NothingChosen:
        *os << "NothingChosen";
        return;
    }
    *os << "State(" << static_cast<int>(state) << ")";
}

// What the window shows and does after an operation.
struct Answer {
    State state = State::Stopped;
    TimeOfDayMs shown = 0;        // the time left as the picker shows it, while running and at the end
    std::uint32_t nextTickMs = 0; // when the next tick is due; 0 when none is
    Progress progress{0, 0};
    bool flash = false; // the last ten seconds
    // A minute is left: warn the person in the target, once a countdown. Not
    // for a countdown set to a minute or less, nor asleep, nor with no target.
    bool warn = false;
    std::optional<ProgramEntry> target; // with State::EndProgram

    bool Over() const { return state != State::Stopped && state != State::Running; }
};

class Countdown {
public:
    // Start pressed: the shown time sets the deadline, 0:00:00 a full day. An
    // entry selected now becomes the target. Pressed again while running,
    // the first deadline stands.
    Answer Start(TimeOfDayMs shown, const std::optional<ProgramEntry>& selected, ClockTicks now);

    // The user edited the time: while running, the count goes on from it, and
    // the warning is to come again when more than a minute is left. Nothing to apply when no countdown runs, or when the picker only tells
    // of the time this value had it show (that is no edit).
    std::optional<Answer> Edit(TimeOfDayMs shown, ClockTicks now);

    // The user picked an entry: it is the target, also during a countdown.
    void Choose(const ProgramEntry& entry);

    // The list was rebuilt; answers the entry to select (-1: none). The chosen
    // program stays selected wherever its entry moved: the entry with the
    // same title when it has several windows, else its first. When it has
    // gone, nothing is selected and nothing will be ended. Before any choice,
    // and while no countdown runs, the first entry is chosen.
    int Rebuilt(const ProgramList& entries);

    // A tick, or a look at the clock between ticks (a resume, a new taskbar).
    // At or past the deadline the countdown is over, once: it then stops and
    // answers its ending.
    Answer Tick(ClockTicks now);

    // Whether the end is due now; a countdown that doesn't run is never due.
    bool Due(ClockTicks now) const;

    // The machine is going to sleep: the countdown stands still from here to
    // the resume, whatever the clock does meanwhile. Already due, it is the end.
    Answer Suspend(ClockTicks now);
    // Back from sleep: the count goes on with what was left at the suspend.
    // Without a suspend before it, only a look at the clock.
    Answer Resume(ClockTicks now);

    void Stop();

    bool Running() const { return running_; }

    // The entry chosen; null when none is, or when it has gone.
    const ProgramEntry* Target() const { return std::get_if<ProgramEntry>(&target_); }

private:
    Answer Showing(std::int64_t remainingMs);

    bool running_ = false;
    Deadline deadline_;
    std::optional<ClockTicks> suspendedAt_; // the clock when the machine went to sleep
    // The clock as the countdown sees it: asleep, it stands at the suspend.
    ClockTicks Reading(ClockTicks now) const { return suspendedAt_.value_or(now); }
    std::optional<TimeOfDayMs> lastShown_;
    // The warning is still to come: set from a span of more than a minute.
    bool warnArmed_ = false;
    // Nothing chosen yet, the entry chosen, or a chosen one that has since
    // gone from the list.
    struct NoChoice {};
    struct ChoiceGone {};
    std::variant<NoChoice, ProgramEntry, ChoiceGone> target_;
};

} // namespace core
