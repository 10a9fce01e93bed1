#include "core/countdown/closing.h"

#include <algorithm>

#include "core/programs/entry_text.h"
#include "core/text_compare.h"

namespace core {

namespace {

ClockTicks After(ClockTicks now, std::int64_t ms)
{
    return now + static_cast<ClockTicks>(ms) * kTicksPerMs;
}

// Rounded up, so that a look at that time finds the deadline reached.
std::int64_t MsUntil(ClockTicks at, ClockTicks now)
{
    return at > now ? static_cast<std::int64_t>((at - now + kTicksPerMs - 1) / kTicksPerMs) : 0;
}

// Class names compare case aside, as Windows compares them.
bool SameClass(const std::wstring& a, const wchar_t* b)
{
    return SameTextIgnoringCase(a, b);
}

// A hung window that was seen may stand hidden behind the system's ghost of
// it: it is still there for its user.
WindowState AsSeen(WindowState window)
{
    window.visible = window.visible || window.hung;
    return window;
}

// Known already, as a listed program is, or asked.
std::wstring ImagePathOf(ProcessList& processes, ProcessId id)
{
    const ProcessTable known = processes.Known();
    const auto found = known.find(id);
    return found != known.end() ? found->second.imagePath : processes.Facts(id).imagePath;
}

} // namespace

bool IsShellWindow(const std::wstring& className)
{
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (SameClass(className, shell))
            return true;
    return false;
}

bool IsTerminalWindow(const std::wstring& className)
{
    return SameClass(className, L"CASCADIA_HOSTING_WINDOW_CLASS");
}

bool UserCouldClose(const WindowState& window)
{
    return window.exists && window.visible && !window.cloakedByApp && !window.toolWindow
           && (!window.owned || window.appWindow) && !IsShellWindow(window.className);
}

bool ShowsAWindow(const std::vector<WindowState>& windows)
{
    return std::any_of(windows.begin(), windows.end(),
                       [](const WindowState& w) { return w.exists && w.visible && !w.cloakedByApp; });
}

bool TakesACloseNow(const WindowState& window)
{
    return window.enabled && !window.closeGreyed;
}

bool ServesOtherWindows(const std::vector<WindowState>& program, const std::wstring& imagePath)
{
    if (SameClass(FileNamePart(imagePath), L"explorer.exe"))
        return true;
    return std::any_of(program.begin(), program.end(), [](const WindowState& w) {
        return IsShellWindow(w.className) || IsTerminalWindow(w.className) || SameClass(w.className, L"CabinetWClass");
    });
}

bool IsAppFrame(const std::wstring& className)
{
    return SameClass(className, L"ApplicationFrameWindow");
}

std::vector<WindowId> WindowsToAsk(const WindowState& entry, const std::vector<WindowState>& program, ProcessId self)
{
    std::vector<WindowId> asked;
    const auto ask = [&](const WindowState& window) {
        if (UserCouldClose(window) && window.owner != self
            && std::find(asked.begin(), asked.end(), window.window) == asked.end())
            asked.push_back(window.window);
    };
    // The listed window was visible when listed.
    ask(AsSeen(entry));
    for (const WindowState& window : program)
        ask(window);
    return asked;
}

std::vector<ProcessIdentity> ConsoleOrder(ProcessId shell, const std::vector<ProcessIdentity>& attached, ProcessId self)
{
    std::vector<ProcessIdentity> order;
    const auto add = [&](const ProcessIdentity& process) {
        const bool listed = std::any_of(order.begin(), order.end(),
                                        [&](const ProcessIdentity& p) { return p.id == process.id; });
        if (process.id != 0 && process.id != self && !listed)
            order.push_back(process);
    };
    for (const ProcessIdentity& process : attached)
        if (process.id == shell)
            add(process);
    for (const ProcessIdentity& process : attached)
        add(process);
    return order;
}

CloseStep Closing::Begin(const CloseRoles& roles, const ProgramEntry& chosen, ClockTicks now)
{
    try {
        return Start(roles, chosen, now);
    } catch (...) {
        active_ = false;
        throw;
    }
}

CloseStep Closing::Look(const CloseRoles& roles, ClockTicks now)
{
    try {
        return Next(roles, now);
    } catch (...) {
        active_ = false;
        throw;
    }
}

CloseStep Closing::Start(const CloseRoles& roles, const ProgramEntry& chosen, ClockTicks now)
{
    *this = Closing{};
    active_ = true;
    zero_ = now;
    // Its own window chosen: Halvetor closes itself.
    if (chosen.process.id == roles.self)
        return Finish(EndOutcome::Ended);
    const WindowState entry = chosen.window != 0 ? roles.windows.State(chosen.window) : WindowState{};
    const bool consoleWindow = entry.exists && IsConsoleWindow(entry.className);
    // A console's programs may run on when the one it was listed by has gone.
    if (!consoleWindow && roles.processes.Watch(chosen.process) == RunState::Gone)
        return Finish(EndOutcome::Gone);

    std::vector<WindowId> asked;
    if (consoleWindow) {
        // Closed as a whole: Windows then closes every program in it, one
        // after another.
        console_ = Console{chosen.window, chosen.process};
        const size_t attached = AskConsole(roles).size();
        if (attached == 0)
            Add(chosen.process); // the console can't be asked: its owner alone
        console_->closeMs = std::min<std::int64_t>(
            static_cast<std::int64_t>(std::max<size_t>(attached, 1)) * roles.hungAppTimeoutMs, kConsoleCloseMostMs);
        if (UserCouldClose(entry))
            asked.push_back(entry.window);
    } else {
        std::vector<WindowState> program = roles.windows.TopLevelOf(chosen.process.id);
        if (ServesOtherWindows(program, ImagePathOf(roles.processes, chosen.process.id))
            || IsTerminalWindow(entry.className)) {
            // Asked as any other window is; one that can't take it now has
            // the grace, and what is still there then is a failed end.
            if (!UserCouldClose(entry) || (TakesACloseNow(entry) && !roles.windows.AskToClose(entry.window)))
                return Finish(EndOutcome::Refused);
            servedWindow_ = entry.window;
            return Next(roles, now);
        }
        // A store app may have frames besides the listed one, each the frame host's.
        if (IsAppFrame(entry.className) && entry.owner != chosen.process.id) {
            for (const WindowState& frame : roles.windows.TopLevelOf(entry.owner))
                if (frame.window != entry.window && IsAppFrame(frame.className)
                    && roles.windows.Details(frame.window).appOwner == chosen.process.id)
                    program.push_back(frame);
        }
        Add(chosen.process);
        asked = WindowsToAsk(entry, program, roles.self);
    }

    // Asked whether it responds or not: a program busy for a moment reads
    // the request once it is done, and the grace runs. Only a program that
    // nothing can reach (a refused post: above Halvetor's integrity) is
    // ended at once.
    bool refused = false;
    for (WindowId window : asked) {
        if (!TakesACloseNow(roles.windows.State(window)))
            continue;
        if (roles.windows.AskToClose(window)) {
            asked_.push_back(window);
        } else {
            refused = true;
        }
    }
    if (refused)
        Force(roles, now);
    return Next(roles, now);
}

CloseStep Closing::Next(const CloseRoles& roles, ClockTicks now)
{
    if (!active_)
        return {true, outcome_, 0, std::nullopt};
    const ClockTicks reading = Reading(now);
    if (servedWindow_) {
        if (!roles.windows.State(*servedWindow_).exists)
            return Finish(EndOutcome::Ended);
        if (reading >= GraceEnd())
            return Finish(EndOutcome::Refused);
        return WaitOn(reading);
    }

    NoteExits(roles);
    if (!forcing_ && !leaving_ && !console_ && reading >= GraceEnd() && !AllOver())
        leaving_ = Leaving(roles);
    if (!forcing_ && reading >= ForceAt()) {
        Force(roles, reading);
        NoteExits(roles);
    }
    // What was started in a console meanwhile goes with it, a bounded number
    // of times. Not while the console's own close may still be under way:
    // attached then, Halvetor would be closed with it.
    const bool waitOver = forcing_ && reading >= forceEnd_;
    while (console_ && forcing_ && AllOver() && !waitOver && console_->askings < kConsoleAskings) {
        const size_t before = targets_.size();
        AskConsole(roles);
        if (targets_.size() == before)
            break;
        for (size_t i = before; i < targets_.size(); ++i)
            ForceOne(roles, targets_[i]);
        NoteExits(roles);
    }
    if (waitOver) {
        for (Target& target : targets_) {
            if (target.phase == Phase::Forced) {
                target.phase = Phase::Over;
                target.outcome = DecideEnd({EndStage::StillRunning});
            }
        }
    }
    if (AllOver()) {
        std::vector<EndOutcome> outcomes;
        for (const Target& target : targets_)
            outcomes.push_back(target.outcome);
        return Finish(CombinedOutcome(outcomes));
    }
    return WaitOn(reading);
}

CloseStep Closing::WaitOn(ClockTicks reading)
{
    CloseStep step{false, EndOutcome::Gone, MsUntil(servedWindow_ ? GraceEnd() : NextDeadline(), reading),
                   std::nullopt};
    if (servedWindow_) {
        // Nothing tells of a served window's going: it is looked at often.
        // Its program is never ended.
        step.lookInMs = std::min(step.lookInMs, kServedWindowLookMs);
    } else if (!forcing_) {
        step.forceInMs = MsUntil(ForceAt(), reading);
        // Looked at again as the whole seconds left change, for whoever shows them.
        const std::int64_t part = *step.forceInMs % 1000;
        step.lookInMs = std::min(step.lookInMs, part > 0 ? part : 1000);
    }
    nextLook_ = After(reading, step.lookInMs);
    return step;
}

ClockTicks Closing::GraceEnd() const
{
    return After(zero_, kCloseGraceMs);
}

ClockTicks Closing::ForceAt() const
{
    if (console_)
        return std::max(GraceEnd(), After(zero_, console_->closeMs));
    return leaving_ ? After(zero_, kLeavingGraceMs) : GraceEnd();
}

bool Closing::Leaving(const CloseRoles& roles) const
{
    // A program none of whose windows took the request is not on its way out.
    if (asked_.empty())
        return false;
    // A store app's frames are the frame host's: the windows asked count too.
    std::vector<WindowState> windows;
    for (WindowId window : asked_)
        windows.push_back(AsSeen(roles.windows.State(window)));
    for (const Target& target : targets_) {
        if (target.phase == Phase::Over)
            continue;
        const std::vector<WindowState> own = roles.windows.TopLevelOf(target.process.id);
        windows.insert(windows.end(), own.begin(), own.end());
    }
    return !ShowsAWindow(windows);
}

bool Closing::Due(ClockTicks now) const
{
    return active_ && Reading(now) >= nextLook_;
}

void Closing::Suspend(ClockTicks now)
{
    if (active_ && !suspendedAt_)
        suspendedAt_ = now;
}

void Closing::Resume(ClockTicks now)
{
    if (const auto at = suspendedAt_) {
        suspendedAt_.reset();
        if (now > *at) {
            zero_ += now - *at;
            forceEnd_ += now - *at;
            nextLook_ += now - *at;
        }
    }
}

CloseStep Closing::Finish(EndOutcome outcome)
{
    active_ = false;
    outcome_ = outcome;
    return {true, outcome, 0, std::nullopt};
}

std::vector<ProcessIdentity> Closing::AskConsole(const CloseRoles& roles)
{
    ++console_->askings;
    // The console host gives the window to another process when its first one exits.
    const ProcessId through = roles.processes.Watch(console_->owner) == RunState::Gone
                                  ? roles.windows.State(console_->window).owner
                                  : console_->owner.id;
    if (through == 0)
        return {};
    const auto attached = roles.consoles.Attached(console_->window, through);
    if (!attached)
        return {};
    std::vector<ProcessIdentity> order = ConsoleOrder(through, *attached, roles.self);
    for (const ProcessIdentity& process : order)
        Add(process);
    return order;
}

void Closing::Add(const ProcessIdentity& process)
{
    const bool known = std::any_of(targets_.begin(), targets_.end(), [&](const Target& target) {
        return SameProcess(target.process, process) || SameProcess(process, target.process);
    });
    if (!known)
        targets_.push_back({process});
}

void Closing::NoteExits(const CloseRoles& roles)
{
    for (Target& target : targets_) {
        if (target.phase == Phase::Over || roles.processes.Watch(target.process) != RunState::Gone)
            continue;
        // Closed as asked, or ended by force; refused by the force, it went by itself.
        const bool ended = target.phase == Phase::Asked || target.forced == EndStage::Ended;
        target.phase = Phase::Over;
        target.outcome = ended ? EndOutcome::Ended : EndOutcome::Gone;
    }
}

void Closing::Force(const CloseRoles& roles, ClockTicks now)
{
    forcing_ = true;
    forceEnd_ = After(now, kForcedEndWaitMs);
    // A console's shell goes first, so that it starts nothing new.
    std::vector<ProcessIdentity> order;
    if (console_)
        order = AskConsole(roles);
    for (const ProcessIdentity& first : order)
        for (Target& target : targets_)
            if (target.process.id == first.id && target.phase == Phase::Asked)
                ForceOne(roles, target);
    for (Target& target : targets_)
        if (target.phase == Phase::Asked)
            ForceOne(roles, target);
}

void Closing::ForceOne(const CloseRoles& roles, Target& target)
{
    const EndResult result = roles.processes.Terminate(target.process);
    switch (result.stage) {
    case EndStage::Ended:
    case EndStage::TerminateFailed:
        // Gone or not is told by its exit, within the wait.
        target.phase = Phase::Forced;
        target.forced = result.stage;
        if (result.stage == EndStage::TerminateFailed && result.exited) {
            target.phase = Phase::Over;
            target.outcome = EndOutcome::Gone;
        }
        break;
    default:
        target.phase = Phase::Over;
        target.outcome = DecideEnd(result);
        break;
    }
}

bool Closing::AllOver() const
{
    return std::all_of(targets_.begin(), targets_.end(), [](const Target& t) { return t.phase == Phase::Over; });
}

} // namespace core
