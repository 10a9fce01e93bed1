#pragma once
// The end of a countdown: at zero the chosen program is asked to close as
// its user would close it, so that it can keep its work; what still runs
// after a grace is ended by force, and so is one whose windows refuse the
// request. It takes clock readings and what the system returns, and says
// when to look again, when the force will come, and what the end came to.
// No Windows header here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/console_list.h"
#include "core/countdown/deadline.h"
#include "core/countdown/end_program.h"
#include "core/process_list.h"
#include "core/programs/program_entry.h"
#include "core/window_list.h"

namespace core {

// From zero to the force: time to keep the work, and to answer a question.
// A program that is busy for a moment reads the request when it is done.
inline constexpr std::int64_t kCloseGraceMs = 10'000;
// From zero to the force for a program that took the close and shows no
// window any more: it is on its way out, writing its work.
inline constexpr std::int64_t kLeavingGraceMs = 30'000;
// A console's host closes its programs one at a time (CTRL_CLOSE_EVENT),
// giving each the system's hung-app timeout, this long unless the user
// changed it; nothing of it is forced while that may still be under way, up
// to the most in all.
inline constexpr std::int64_t kConsoleCloseEachMs = 5'000;
inline constexpr std::int64_t kConsoleCloseMostMs = 30'000;
// The forced ends of one end are waited for together, this long at most.
inline constexpr std::int64_t kForcedEndWaitMs = 5'000;
// How often a served window (a folder's, a terminal's) is checked: no
// process exit reports that it has closed.
inline constexpr std::int64_t kServedWindowLookMs = 200;
// How often a console is asked again for what started in it meanwhile.
inline constexpr int kConsoleAskings = 4;

// What the end asks of the system; self is this process.
struct CloseRoles {
    ProcessList& processes;
    WindowList& windows;
    ConsoleList& consoles;
    ProcessId self;
    // SPI_GETHUNGAPPTIMEOUT, read at zero: the user may change it meanwhile.
    std::function<std::int64_t()> hungAppTimeoutMs = [] { return kConsoleCloseEachMs; };
};

struct CloseStep {
    std::optional<EndOutcome> over; // what the end came to, once it is over
    std::int64_t lookInMs = 0;      // until then: call Look again this long after, at the latest
    // How long until what still runs is ended by force; none once it has
    // been, or where nothing will be. Looked at again as its whole seconds change.
    std::optional<std::int64_t> forceInMs;
};

// The chosen program's end from zero until it has gone. Every time it takes
// is a reading of the countdown's clock, which stands still while the
// machine sleeps.
class ProgramClose {
public:
    // Zero: the chosen program's windows are asked to close. Halvetor's own
    // entry, or a program gone already, is over at once.
    CloseStep Begin(const CloseRoles& roles, const ProgramEntry& chosen, ClockTicks now);
    // After an exit, a timer or any other event: notes what has gone, forces
    // what still runs once its grace is over, and returns the outcome once
    // nothing is left or the wait for the forced ends has run out.
    CloseStep Look(const CloseRoles& roles, ClockTicks now);
    // Whether the next call to Look is due now.
    bool Due(ClockTicks now) const { return now >= nextLook_; }
    // Whether an exit of this process can change anything.
    bool Involves(ProcessId id) const;

private:
    enum class Phase { Asked, Forced, Over };
    struct Target {
        ProcessIdentity process;
        Phase phase = Phase::Asked;
        EndStage forced = EndStage::Ended;     // what TerminateProcess returned
        EndOutcome outcome = EndOutcome::Gone; // once over
    };
    // A program's windows, asked one by one.
    struct OwnWindows {
        std::vector<WindowId> asked; // the windows the request reached
        bool leaving;                // no window left at the grace's end: it may take longer
    };
    // A console window's: every process attached to it ends with it.
    struct Console {
        WindowId window = 0;
        ProcessIdentity owner; // as listed
        int askings = 0;
        std::int64_t closeMs = 0; // from zero, the most its own close may take
    };
    // The desktop's shell's or the terminal's: only this window is closed,
    // and its program is never ended.
    struct ServedWindow {
        WindowId window = 0;
    };

    CloseStep Start(const CloseRoles& roles, const ProgramEntry& chosen, ClockTicks now);
    // The step that waits for the next deadline, or for the next whole
    // second before the force.
    CloseStep WaitOn(ClockTicks now);
    ClockTicks GraceEnd() const;
    // When what still runs is forced: the grace's end, later for a program
    // on its way out or a console whose own close may still be under way.
    ClockTicks ForceAt() const;
    // At the grace's end: whether the program took the close and has no
    // window left.
    bool Leaving(const CloseRoles& roles, const OwnWindows& own) const;
    // What runs in the console now, asked through its owner, or through the
    // window's owner now when the listed one has gone; adds the new ones.
    std::vector<ProcessIdentity> AskConsole(const CloseRoles& roles, Console& console);
    void Add(const ProcessIdentity& process);
    void NoteExits(const CloseRoles& roles);
    void Force(const CloseRoles& roles, ClockTicks now);
    void ForceOne(const CloseRoles& roles, Target& target);
    bool AllOver() const;

    ClockTicks zero_ = 0;
    ClockTicks nextLook_ = 0;
    std::variant<OwnWindows, Console, ServedWindow> what_;
    // Once forced: the forced ends are waited for until then.
    std::optional<ClockTicks> forcedUntil_;
    std::vector<Target> targets_;
};

} // namespace core
