#include "core/countdown/closing.h"

#include <algorithm>

#include "core/programs/entry_text.h"
#include "core/text_compare.h"

namespace core {

namespace {

// A hung window that was seen may stand hidden behind the system's ghost of
// it: it is still there for its user.
WindowState AsSeen(WindowState window)
{
    window.visible = window.visible || window.hung;
    return window;
}

CloseStep Over(EndOutcome outcome)
{
    return {outcome, 0, std::nullopt};
}

// Known already, as a listed program is, or asked.
std::wstring ImagePathOf(ProcessList& processes, ProcessId id)
{
    const ProcessTable known = processes.Known();
    const auto found = known.find(id);
    return found != known.end() ? found->second.imagePath : processes.Facts(id).imagePath;
}

// The desktop and the taskbar: a close posted to the desktop asks to shut
// Windows down.
bool IsShellWindow(const std::wstring& className)
{
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (SameTextIgnoringCase(className, shell))
            return true;
    return false;
}

bool IsTerminalWindow(const std::wstring& className)
{
    return SameTextIgnoringCase(className, L"CASCADIA_HOSTING_WINDOW_CLASS");
}

// Whether the window's user could close it from the taskbar: visible and
// not kept out of sight by its program, no tool window, on the taskbar (its
// own button: unowned, or an app window). A title bar is not needed: a
// full-screen game has none, and its button closes it all the same.
bool UserCouldClose(const WindowState& window)
{
    return window.exists && window.visible && !window.cloakedByApp && !window.toolWindow
           && (!window.owned || window.appWindow) && !IsShellWindow(window.className);
}

// Whether a program still shows a window: a visible one not kept out of
// sight by its program, a question or a progress among them.
bool ShowsAWindow(const std::vector<WindowState>& windows)
{
    return std::any_of(windows.begin(), windows.end(),
                       [](const WindowState& w) { return w.exists && w.visible && !w.cloakedByApp; });
}

// Whether the window may be asked now: not while a modal dialog of its
// program disables it (its question is on screen, and a close would destroy
// the window under the dialog), nor while its program greys out its close
// button (an installer at work). Its program is then given the grace.
bool TakesACloseNow(const WindowState& window)
{
    return window.enabled && !window.closeGreyed;
}

// Programs that serve windows of many kinds, the user's other windows among
// them: the desktop's shell (it owns the desktop or the taskbar), every
// explorer.exe and every process with a folder window (folder windows may
// run in a process of their own, a copy or move in it), and the terminal.
// Only the chosen window of theirs is closed, and they are never ended:
// that would take everything else they serve with it.
bool ServesOtherWindows(const std::vector<WindowState>& program, const std::wstring& imagePath)
{
    if (SameTextIgnoringCase(FileNamePart(imagePath), L"explorer.exe"))
        return true;
    return std::any_of(program.begin(), program.end(), [](const WindowState& w) {
        return IsShellWindow(w.className) || IsTerminalWindow(w.className)
               || SameTextIgnoringCase(w.className, L"CabinetWClass");
    });
}

// A store app's frame: the frame host's window around the app's own.
bool IsAppFrame(const std::wstring& className)
{
    return SameTextIgnoringCase(className, L"ApplicationFrameWindow");
}

// The windows asked to close for the chosen entry: its own first, then
// every other of its program that its user could close; never one of this
// process's own. A store app's other frames come among the program's.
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

// The processes of a console in the order they are ended: its shell (the
// window's owner) first, so that it starts nothing new, then the programs in
// it in the console's order; never this process, which is attached while it
// asks.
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

} // namespace

CloseStep ProgramClose::Begin(const CloseRoles& roles, const ProgramEntry& chosen, ClockTicks now)
{
    *this = ProgramClose{};
    zero_ = now;
    return Start(roles, chosen, now);
}

bool ProgramClose::Involves(ProcessId id) const
{
    return std::any_of(targets_.begin(), targets_.end(),
                       [&](const Target& target) { return target.phase != Phase::Over && target.process.id == id; });
}

CloseStep ProgramClose::Start(const CloseRoles& roles, const ProgramEntry& chosen, ClockTicks now)
{
    // Its own window chosen: Halvetor closes itself.
    if (chosen.process.id == roles.self)
        return Over(EndOutcome::Ended);
    const WindowState entry = chosen.window != 0 ? roles.windows.State(chosen.window) : WindowState{};
    const bool consoleWindow = entry.exists && IsConsoleWindow(entry.className);
    // A console's programs may run on when the one it was listed by has gone.
    if (!consoleWindow && roles.processes.Watch(chosen.process) == RunState::Gone)
        return Over(EndOutcome::Gone);

    std::vector<WindowId> asked;
    if (consoleWindow) {
        // Closed as a whole: Windows then closes every program in it, one
        // after another.
        Console& console = what_.emplace<Console>(Console{chosen.window, chosen.process});
        const size_t attached = AskConsole(roles, console).size();
        if (attached == 0)
            Add(chosen.process); // the console can't be asked: its owner alone
        console.closeMs = std::min<std::int64_t>(
            static_cast<std::int64_t>(std::max<size_t>(attached, 1)) * roles.hungAppTimeoutMs(), kConsoleCloseMostMs);
        if (UserCouldClose(entry))
            asked.push_back(entry.window);
    } else {
        std::vector<WindowState> program = roles.windows.TopLevelOf(chosen.process.id);
        if (ServesOtherWindows(program, ImagePathOf(roles.processes, chosen.process.id))
            || IsTerminalWindow(entry.className)) {
            // Asked as any other window is; one that can't take it now has
            // the grace, and what is still there then is a failed end.
            if (!UserCouldClose(entry) || (TakesACloseNow(entry) && !roles.windows.AskToClose(entry.window)))
                return Over(EndOutcome::Refused);
            what_.emplace<ServedWindow>(ServedWindow{entry.window});
            return Look(roles, now);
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
            if (auto* own = std::get_if<OwnWindows>(&what_))
                own->asked.push_back(window);
        } else {
            refused = true;
        }
    }
    if (refused)
        Force(roles, now);
    return Look(roles, now);
}

CloseStep ProgramClose::Look(const CloseRoles& roles, ClockTicks now)
{
    if (const auto* served = std::get_if<ServedWindow>(&what_)) {
        if (!roles.windows.State(served->window).exists)
            return Over(EndOutcome::Ended);
        if (now >= GraceEnd())
            return Over(EndOutcome::Refused);
        return WaitOn(now);
    }

    NoteExits(roles);
    auto* own = std::get_if<OwnWindows>(&what_);
    if (own && !forcedUntil_ && !own->leaving && now >= GraceEnd() && !AllOver())
        own->leaving = Leaving(roles, *own);
    if (!forcedUntil_ && now >= ForceAt()) {
        Force(roles, now);
        NoteExits(roles);
    }
    // What was started in a console meanwhile goes with it, a bounded number
    // of times. Not while the console's own close may still be under way:
    // attached then, Halvetor would be closed with it.
    const bool waitOver = forcedUntil_ && now >= *forcedUntil_;
    auto* console = std::get_if<Console>(&what_);
    while (console && forcedUntil_ && AllOver() && !waitOver && console->askings < kConsoleAskings) {
        const size_t before = targets_.size();
        AskConsole(roles, *console);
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
        return Over(CombinedOutcome(outcomes));
    }
    return WaitOn(now);
}

CloseStep ProgramClose::WaitOn(ClockTicks now)
{
    const bool served = std::holds_alternative<ServedWindow>(what_);
    const ClockTicks next = served ? GraceEnd() : forcedUntil_.value_or(ForceAt());
    CloseStep step{std::nullopt, MsUntil(next, now), std::nullopt};
    if (served) {
        // Nothing reports that a served window has closed: it is checked often.
        // Its program is never ended.
        step.lookInMs = std::min(step.lookInMs, kServedWindowLookMs);
    } else if (!forcedUntil_) {
        step.forceInMs = MsUntil(ForceAt(), now);
        // Called again as the whole seconds left change, for the icon's tip.
        const std::int64_t part = *step.forceInMs % 1000;
        step.lookInMs = std::min(step.lookInMs, part > 0 ? part : 1000);
    }
    nextLook_ = After(now, step.lookInMs);
    return step;
}

ClockTicks ProgramClose::GraceEnd() const
{
    return After(zero_, kCloseGraceMs);
}

ClockTicks ProgramClose::ForceAt() const
{
    if (const auto* console = std::get_if<Console>(&what_))
        return std::max(GraceEnd(), After(zero_, console->closeMs));
    const auto* own = std::get_if<OwnWindows>(&what_);
    return own && own->leaving ? After(zero_, kLeavingGraceMs) : GraceEnd();
}

bool ProgramClose::Leaving(const CloseRoles& roles, const OwnWindows& own) const
{
    // A program none of whose windows took the request is not on its way out.
    if (own.asked.empty())
        return false;
    // A store app's frames are the frame host's: the windows asked count too.
    std::vector<WindowState> windows;
    for (WindowId window : own.asked)
        windows.push_back(AsSeen(roles.windows.State(window)));
    for (const Target& target : targets_) {
        if (target.phase == Phase::Over)
            continue;
        const std::vector<WindowState> shown = roles.windows.TopLevelOf(target.process.id);
        windows.insert(windows.end(), shown.begin(), shown.end());
    }
    return !ShowsAWindow(windows);
}

std::vector<ProcessIdentity> ProgramClose::AskConsole(const CloseRoles& roles, Console& console)
{
    ++console.askings;
    // The console host gives the window to another process when its first one exits.
    const ProcessId through = roles.processes.Watch(console.owner) == RunState::Gone
                                  ? roles.windows.State(console.window).owner
                                  : console.owner.id;
    if (through == 0)
        return {};
    const auto attached = roles.consoles.Attached(console.window, through);
    if (!attached)
        return {};
    std::vector<ProcessIdentity> order = ConsoleOrder(through, *attached, roles.self);
    for (const ProcessIdentity& process : order)
        Add(process);
    return order;
}

void ProgramClose::Add(const ProcessIdentity& process)
{
    const bool known = std::any_of(targets_.begin(), targets_.end(), [&](const Target& target) {
        return SameProcess(target.process, process) || SameProcess(process, target.process);
    });
    if (!known)
        targets_.push_back({process});
}

void ProgramClose::NoteExits(const CloseRoles& roles)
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

void ProgramClose::Force(const CloseRoles& roles, ClockTicks now)
{
    forcedUntil_ = After(now, kForcedEndWaitMs);
    // A console's shell goes first, so that it starts nothing new.
    std::vector<ProcessIdentity> order;
    if (auto* console = std::get_if<Console>(&what_))
        order = AskConsole(roles, *console);
    for (const ProcessIdentity& first : order)
        for (Target& target : targets_)
            if (target.process.id == first.id && target.phase == Phase::Asked)
                ForceOne(roles, target);
    for (Target& target : targets_)
        if (target.phase == Phase::Asked)
            ForceOne(roles, target);
}

void ProgramClose::ForceOne(const CloseRoles& roles, Target& target)
{
    const EndResult result = roles.processes.Terminate(target.process);
    switch (result.stage) {
    case EndStage::Ended:
    case EndStage::TerminateFailed:
        // Whether it has gone is seen from its exit, within the wait.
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

bool ProgramClose::AllOver() const
{
    return std::all_of(targets_.begin(), targets_.end(), [](const Target& t) { return t.phase == Phase::Over; });
}

} // namespace core
