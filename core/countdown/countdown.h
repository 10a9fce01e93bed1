#pragma once
// A countdown's whole life as one value: idle, counting down to its
// deadline, closing the chosen program from zero, over. The window passes it
// what the user and the system do, each with a clock reading, and applies
// the Answer it returns. No Windows header here.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "core/countdown/closing.h"
#include "core/countdown/deadline.h"
#include "core/programs/program_entry.h"

namespace core {

// A clock that stands still from a suspend to the resume, whatever the
// system's clock does meanwhile (a standby may keep it running): after the
// resume it goes on from the reading at the suspend.
class PausableClock {
public:
    ClockTicks Read(ClockTicks now) const;
    void Pause(ClockTicks now);
    void Resume(ClockTicks now);
    bool Paused() const { return pausedAt_.has_value(); }

private:
    std::optional<ClockTicks> pausedAt_; // the reading at the suspend
    std::int64_t shift_ = 0;             // added to the system's clock: the time spent asleep, negated
};

enum class Phase {
    Idle,     // no countdown runs: nothing to show
    Counting, // show the time left, and look again at the next whole second
    Closing,  // the chosen program is being closed
    Over,     // the countdown has ended: returned once, by the event that ended it
};

// What a countdown came to.
enum class Ending {
    NothingChosen, // the list was empty: nothing to end, and Halvetor stays open
    ChoiceGone,    // the chosen program left the list before zero: nothing ended, Halvetor closes
    Ended,         // the program was closed or ended: Halvetor closes
    Gone,          // it had gone by itself: Halvetor closes
    Refused,       // it is still running: say so, and stay open
    Failed,        // whether it runs could not be read: say so, and stay open
};

// Print the names; GoogleTest finds them by these names. Inline, so that
// the program, which never prints them, links no stream code.
inline void PrintTo(Phase phase, std::ostream* os)
{
    constexpr const char* kNames[] = {"Idle", "Counting", "Closing", "Over"};
    *os << kNames[static_cast<int>(phase)];
}

inline void PrintTo(Ending ending, std::ostream* os)
{
    constexpr const char* kNames[] = {"NothingChosen", "ChoiceGone", "Ended", "Gone", "Refused", "Failed"};
    *os << kNames[static_cast<int>(ending)];
}

// What the window shows and does after an event.
struct Answer {
    Phase phase = Phase::Idle;
    TimeOfDayMs shown = 0;   // the picker's time while counting, 0:00:00 from zero on
    Progress progress{0, 0}; // the taskbar button's progress while counting
    bool flash = false;      // the last ten seconds: the taskbar button flashes
    // A minute is left: the warning from the icon, naming this entry.
    std::optional<std::wstring> warn;
    // The notification icon's tip, while counting or closing; none: no icon.
    std::optional<std::wstring> tip;
    std::uint32_t lookInMs = 0; // call Look this long after; 0: nothing to wait for
    // While closing: how long until what still runs is ended by force.
    std::optional<std::int64_t> forceInMs;
    std::optional<Ending> ending; // with Phase::Over: what the countdown came to

    // Halvetor's work is done: it closes itself.
    bool ClosesHalvetor() const;
    // The end failed: a message says so, and a new countdown may start.
    bool EndFailed() const;
};

class Countdown {
public:
    explicit Countdown(CloseRoles roles) : roles_(std::move(roles)) {}

    // Start pressed: the shown time sets the deadline, 0:00:00 a full day. An
    // entry selected now becomes the target. Pressed again while counting,
    // the first deadline stands; while closing, nothing starts.
    Answer Start(TimeOfDayMs shown, const std::optional<ProgramEntry>& selected, ClockTicks now);

    // The user edited the time: while counting, the count goes on from it,
    // and the warning comes again when more than a minute is left. None when
    // no countdown runs, or when the picker only reports the time this value
    // had it show (that is no edit).
    std::optional<Answer> Edit(TimeOfDayMs shown, ClockTicks now);

    // The user picked an entry: it is the target, also during a countdown.
    void Choose(const ProgramEntry& entry);

    // The list was rebuilt; returns the entry to select (-1: none). The
    // chosen program stays selected wherever its entry moved: the entry with
    // the same title when it has several windows, else its first. When it
    // has gone, nothing is selected and nothing will be ended. Before any
    // choice, and while no countdown runs, the first entry is chosen.
    int Rebuilt(const ProgramList& entries);

    // A timer, or any other moment to read the clock (a resume, a new
    // taskbar, after a message). At the deadline the chosen program is asked
    // to close; from then on this follows its close until it is over.
    Answer Look(ClockTicks now);

    // Whether Look is due now, also while timer messages wait.
    bool Due(ClockTicks now) const;

    // The machine is going to sleep: the countdown and the close stand still
    // from here to the resume. A countdown due already asks for a look at
    // once, after the notice, and ends then.
    Answer Suspend(ClockTicks now);
    // Back from sleep: the count goes on with what was left at the suspend.
    Answer Resume(ClockTicks now);

    // A process exited: none when that changes nothing.
    std::optional<Answer> Exited(ProcessId id, ClockTicks now);

    // The countdown is dropped, ending nothing (the window's first show).
    void Stop();

    bool Running() const { return std::holds_alternative<Counting>(state_); }
    bool ClosingUnderWay() const { return std::holds_alternative<Closing>(state_); }

    // The entry chosen; null when none is, or when it has gone.
    const ProgramEntry* Target() const { return std::get_if<ProgramEntry>(&target_); }

private:
    struct Idle {};
    struct Counting {
        Deadline deadline;
        TimeOfDayMs shown = 0;     // what the picker was last set to
        bool warnPending = false;  // set from a span of more than a minute
        bool dueAtSuspend = false; // the machine is going to sleep: the close begins asleep
    };
    struct Closing {
        ProgramEntry chosen;
        ProgramClose close;
    };
    struct Over {
        Ending ending;
    };

    Answer Count(ClockTicks now);
    Answer Showing(Counting& counting, std::int64_t remainingMs) const;
    // Begins the close, or looks at it again. A failure of the system's,
    // thrown from here, leaves the countdown idle.
    Answer Close(ClockTicks now, bool begin);
    Answer End(Ending ending, Answer answer);
    void ToIdle();

    CloseRoles roles_;
    PausableClock clock_;
    std::variant<Idle, Counting, Closing, Over> state_;
    // Nothing chosen yet, the entry chosen, or a chosen one that has since
    // gone from the list.
    struct NoChoice {};
    struct ChoiceGone {};
    std::variant<NoChoice, ProgramEntry, ChoiceGone> target_;
};

} // namespace core
