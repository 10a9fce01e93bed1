// The end at zero as a sequence over what the system answers, driven
// through a countdown's whole life on a fake clock: the chosen program is
// asked to close at zero, each exit is noticed, what still runs after the
// grace is forced, a program that can't take the request at once.
#include "core/countdown/closing.h"
#include "core/countdown/countdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::EndOutcome;
using core::EndStage;
using core::ProcessId;
using core::ProcessIdentity;
using core::RunState;
using core::WindowId;
using core::WindowState;

constexpr ProcessId kSelf = 99;
constexpr std::int64_t kNever = -1;

// A window its user could close, as most programs' main windows are.
WindowState Closable(WindowId window, ProcessId owner, std::wstring className = L"Main")
{
    WindowState state;
    state.window = window;
    state.exists = true;
    state.owner = owner;
    state.className = std::move(className);
    state.visible = true;
    return state;
}

// The desktop as the test tells it: processes that do what they are told
// when asked to close or ended, their windows, and the consoles. Time is in
// milliseconds from zero, moved by the test's driver.
class Desktop : public core::ProcessList, public core::WindowList, public core::ConsoleList {
public:
    struct Process {
        std::uint64_t created = 1000;
        bool running = true;
        // Asked to close: exits this long after it reads the first ask;
        // kNever ignores it. In a console: its handler of the console's close.
        std::int64_t exitsAfterAskMs = 0;
        // Busy (recalculating, loading) until then: a request waits in its queue.
        std::int64_t busyUntilMs = 0;
        // Ended by force: gone this long after; kNever lingers (a driver call).
        std::int64_t exitsAfterForceMs = 0;
        bool refusesForce = false; // another user's, or elevated
        // Run as it is ended: a shell that starts the next program, say.
        std::function<void()> onEnd;
        std::wstring image = L"C:\\Program Files\\Editor\\edit.exe";
        std::optional<std::int64_t> exitAt;
    };

    // ProcessList
    core::ProcessTable Known() override { return {}; }
    core::ProcessFacts Facts(ProcessId id) override
    {
        const auto found = processes.find(id);
        return found == processes.end() ? core::ProcessFacts{}
                                        : core::ProcessFacts{found->second.image, found->second.created};
    }
    core::EndAccess Access(ProcessId) override { return {}; }
    RunState Watch(const ProcessIdentity& identity) override
    {
        ++watches;
        const auto found = processes.find(identity.id);
        if (found == processes.end() || !found->second.running
            || !core::SameProcess(identity, {identity.id, found->second.created}))
            return RunState::Gone;
        return RunState::Running;
    }
    core::EndResult Terminate(const ProcessIdentity& identity) override
    {
        terminateAsked.push_back(identity.id);
        const auto found = processes.find(identity.id);
        if (found == processes.end() || !found->second.running)
            return {EndStage::NotRunning};
        if (!core::IsTheChosen(identity, found->second.created))
            return {EndStage::OtherProcess};
        Process& process = found->second;
        if (process.refusesForce)
            return {EndStage::OpenFailed, core::kAccessDenied};
        forced.push_back({identity.id, now});
        if (process.exitsAfterForceMs != kNever)
            Schedule(identity.id, now + process.exitsAfterForceMs);
        if (process.onEnd)
            process.onEnd();
        return {EndStage::Ended};
    }
    void TellExitsTo(std::uintptr_t, std::uint32_t) override {}
    void LetGoOfExited() override {}

    // WindowList
    core::TitledWindows Titled(const std::vector<ProcessId>&) override { return {}; }
    core::WindowDetails Details(WindowId window) override
    {
        const auto found = details.find(window);
        return found == details.end() ? core::WindowDetails{} : found->second;
    }
    WindowState State(WindowId window) override
    {
        const auto found = windows.find(window);
        if (found != windows.end())
            return found->second;
        WindowState gone;
        gone.window = window;
        return gone;
    }
    std::vector<WindowState> TopLevelOf(ProcessId owner) override
    {
        std::vector<WindowState> of;
        for (const auto& [id, state] : windows)
            if (state.owner == owner)
                of.push_back(state);
        return of;
    }
    bool AskToClose(WindowId window) override
    {
        if (refusedPosts.count(window))
            return false;
        asked.push_back(window);
        const WindowState state = State(window);
        if (onAsk)
            onAsk(window);
        // A console window closes every program attached to its console, one
        // after another, each given up to 5 s, as the console host does.
        const auto console = consoles.find(window);
        if (console != consoles.end()) {
            std::int64_t at = now;
            for (ProcessId id : console->second) {
                auto found = processes.find(id);
                if (found == processes.end() || !found->second.running)
                    continue;
                const std::int64_t takes = found->second.exitsAfterAskMs;
                at += takes == kNever ? hungAppTimeoutMs : std::min(takes, hungAppTimeoutMs);
                if (takes != kNever)
                    Schedule(id, at);
            }
        } else if (state.exists) {
            AskProcess(state.owner);
        }
        return true;
    }

    // ConsoleList: the ids attached to each console window, asked through
    // any process attached to it.
    std::optional<std::vector<ProcessIdentity>> Attached(WindowId window, ProcessId through) override
    {
        consoleAsked.push_back(through);
        const auto console = consoles.find(window);
        if (console == consoles.end())
            return std::nullopt;
        const auto& ids = console->second;
        if (std::find(ids.begin(), ids.end(), through) == ids.end() || !Runs(through))
            return std::nullopt;
        std::vector<ProcessIdentity> attached;
        for (ProcessId id : ids)
            if (Runs(id) || id == kSelf)
                attached.push_back({id, id == kSelf ? 1 : processes[id].created});
        attached.push_back({kSelf, 1}); // Halvetor, attached while it asks
        return attached;
    }

    // The clock moves on to this time: what was due to exit has exited.
    void MoveTo(std::int64_t ms)
    {
        now = ms;
        for (auto it = windowGoesAt.begin(); it != windowGoesAt.end();) {
            if (it->second <= now) {
                windows.erase(it->first);
                it = windowGoesAt.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [id, process] : processes) {
            if (process.running && process.exitAt && *process.exitAt <= now) {
                process.running = false;
                Exited(id);
            }
        }
    }
    // The next exit to come, if any.
    std::optional<std::int64_t> NextExit() const
    {
        std::optional<std::int64_t> next;
        for (const auto& [id, process] : processes)
            if (process.running && process.exitAt && (!next || *process.exitAt < *next))
                next = *process.exitAt;
        return next;
    }
    bool Runs(ProcessId id) const
    {
        const auto found = processes.find(id);
        return found != processes.end() && found->second.running;
    }

    std::map<ProcessId, Process> processes;
    std::map<WindowId, WindowState> windows;
    std::map<WindowId, std::vector<ProcessId>> consoles; // in the console's order
    std::map<WindowId, bool> refusedPosts;
    std::int64_t hungAppTimeoutMs = core::kConsoleCloseEachMs; // as the user may have set it
    std::map<WindowId, core::WindowDetails> details;
    // Windows that go by themselves then, as a folder window does some time after it is asked.
    std::map<WindowId, std::int64_t> windowGoesAt;
    std::function<void(WindowId)> onAsk;
    std::int64_t now = 0;
    std::vector<WindowId> asked;
    std::vector<ProcessId> terminateAsked;
    std::vector<std::pair<ProcessId, std::int64_t>> forced; // ended by force, and when
    std::vector<ProcessId> consoleAsked;
    int watches = 0;

private:
    void AskProcess(ProcessId id)
    {
        auto found = processes.find(id);
        if (found == processes.end() || !found->second.running || found->second.exitsAfterAskMs == kNever)
            return;
        Schedule(id, std::max(now, found->second.busyUntilMs) + found->second.exitsAfterAskMs);
    }
    void Schedule(ProcessId id, std::int64_t at)
    {
        auto& process = processes[id];
        if (!process.exitAt || at < *process.exitAt)
            process.exitAt = at;
        MoveTo(now);
    }
    // Its windows go with it. A console's window goes with its last
    // process, and its host gives it to the next process attached when its
    // owner exits.
    void Exited(ProcessId id)
    {
        for (auto it = windows.begin(); it != windows.end();)
            it = it->second.owner == id && !consoles.count(it->first) ? windows.erase(it) : std::next(it);
        for (auto& [window, ids] : consoles) {
            const auto running = std::find_if(ids.begin(), ids.end(), [&](ProcessId p) { return Runs(p); });
            if (running == ids.end())
                windows.erase(window);
            else if (windows.count(window) && !Runs(windows[window].owner))
                windows[window].owner = *running;
        }
    }
};

// The countdown's clock at this many milliseconds from zero.
constexpr core::ClockTicks kZero = 7'000'000'000;
core::ClockTicks Clock(std::int64_t ms)
{
    return static_cast<core::ClockTicks>(static_cast<std::int64_t>(kZero) + ms * 10'000);
}

// What came of an end driven from zero until it was over.
struct EndRun {
    EndOutcome outcome = EndOutcome::Gone;
    std::int64_t overAtMs = kNever;
    std::vector<std::pair<ProcessId, std::int64_t>> forced;
    std::vector<WindowId> asked;
    // When each step came, and in how long it said the force would come.
    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> forceIn;
};

// What a countdown that closed the chosen program came to.
EndOutcome OutcomeOf(core::Ending ending)
{
    switch (ending) {
    case core::Ending::Ended:
        return EndOutcome::Ended;
    case core::Ending::Gone:
        return EndOutcome::Gone;
    case core::Ending::Refused:
        return EndOutcome::Refused;
    case core::Ending::Failed:
        return EndOutcome::Failed;
    case core::Ending::NothingChosen:
    case core::Ending::ChoiceGone:
        break;
    }
    ADD_FAILURE() << "over without a close: " << testing::PrintToString(ending);
    return EndOutcome::Gone;
}

// Starts a countdown of a second with the chosen entry, so that its zero
// falls at the test's time 0, and drives it until it is over: it is looked
// at whenever its answer asks, and told of each exit before that as the
// window's exit notice tells it.
EndRun Drive(Desktop& desktop, const core::ProgramEntry& chosen,
             std::function<void(core::Countdown&, std::int64_t)> atEachLook = {})
{
    const core::CloseRoles roles{desktop, desktop, desktop, kSelf, [&desktop] { return desktop.hungAppTimeoutMs; }};
    core::Countdown countdown(roles);
    constexpr core::TimeOfDayMs kSpanMs = 1000;
    desktop.MoveTo(-kSpanMs);
    core::Answer answer = countdown.Start(kSpanMs, chosen, Clock(desktop.now));
    while (answer.phase == core::Phase::Counting && desktop.now < 0) {
        desktop.MoveTo(desktop.now + answer.lookInMs);
        answer = countdown.Look(Clock(desktop.now));
    }
    EXPECT_EQ(0, desktop.now) << "zero came at another time";
    EXPECT_NE(core::Phase::Counting, answer.phase) << "no zero at its time";

    EndRun run;
    std::int64_t dueAt = 0;
    const auto apply = [&](const core::Answer& told) {
        answer = told;
        if (answer.phase == core::Phase::Closing)
            run.forceIn.emplace_back(desktop.now, answer.forceInMs);
        dueAt = desktop.now + answer.lookInMs;
    };
    apply(answer);
    for (int looks = 0; answer.phase == core::Phase::Closing && looks < 10'000; ++looks) {
        const auto exit = desktop.NextExit();
        const bool exitFirst = exit && *exit < dueAt;
        std::vector<ProcessId> running;
        for (const auto& [id, process] : desktop.processes)
            if (process.running)
                running.push_back(id);
        desktop.MoveTo(exitFirst ? *exit : dueAt);
        std::vector<ProcessId> exited;
        for (ProcessId id : running)
            if (!desktop.Runs(id))
                exited.push_back(id);
        if (atEachLook)
            atEachLook(countdown, desktop.now);
        if (!exitFirst) {
            apply(countdown.Look(Clock(desktop.now)));
            continue;
        }
        // An exit that changes nothing leaves the look asked for as it was.
        for (ProcessId id : exited)
            if (const auto told = countdown.Exited(id, Clock(desktop.now)))
                apply(*told);
    }
    if (answer.phase == core::Phase::Over) {
        run.outcome = answer.ending ? OutcomeOf(*answer.ending) : EndOutcome::Gone;
        EXPECT_TRUE(answer.ending) << "over without an ending";
        run.overAtMs = desktop.now;
    }
    run.forced = desktop.forced;
    run.asked = desktop.asked;
    return run;
}

constexpr ProcessId kProgram = 40;
constexpr WindowId kMain = 0x100, kSecond = 0x200, kTool = 0x300, kNew = 0x400;

core::ProgramEntry Entry(ProcessId id, WindowId window, std::uint64_t created = 1000)
{
    return {L"Report", L"Report (edit.exe)", {id, created}, window};
}

// One program with a window, behaving as each case says: the end asks
// every window its user could close, waits for the exit, forces what won't
// go at the grace and what can't be asked at once, and tells what came of it.
TEST(Closing, AsksTheProgramToCloseAndForcesOnlyWhatDoesNotGo)
{
    using Forced = std::vector<std::pair<ProcessId, std::int64_t>>;
    using Windows = std::vector<WindowId>;
    struct Case {
        const char* what;
        std::function<void(Desktop&)> setUp;
        Windows asked;
        Forced forced;
        std::int64_t overAtMs;
        EndOutcome outcome;
    } cases[] = {
        {"closes when asked, saving for 300 ms: over at its exit, nothing forced",
         [](Desktop& d) { d.processes[kProgram].exitsAfterAskMs = 300; },
         {kMain},
         {},
         300,
         EndOutcome::Ended},
        {"ignores the request: forced at the grace",
         [](Desktop& d) { d.processes[kProgram].exitsAfterAskMs = kNever; },
         {kMain},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"asks a question nobody answers: forced at the grace",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.onAsk = [&d](WindowId) { d.windows[kNew] = Closable(kNew, kProgram, L"#32770"); };
         },
         {kMain},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"busy for 6 s (recalculating, loading): asked all the same, it reads the request then and closes",
         [](Desktop& d) {
             d.processes[kProgram].busyUntilMs = 6000;
             d.processes[kProgram].exitsAfterAskMs = 300;
         },
         {kMain},
         {},
         6300,
         EndOutcome::Ended},
        {"takes no messages at all: asked, forced at the grace",
         [](Desktop& d) { d.processes[kProgram].busyUntilMs = 3'600'000; },
         {kMain},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"two windows: both asked, the listed one first",
         [](Desktop& d) {
             d.windows[kSecond] = Closable(kSecond, kProgram);
             d.processes[kProgram].exitsAfterAskMs = 50;
         },
         {kMain, kSecond},
         {},
         50,
         EndOutcome::Ended},
        {"its window goes at once, then it writes its work for 12 s: not forced, over at its exit",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = 12'000;
             d.onAsk = [&d](WindowId window) { d.windows.erase(window); };
         },
         {kMain},
         {},
         12'000,
         EndOutcome::Ended},
        {"closes its window but keeps running, in the notification area: forced once it could have saved",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.onAsk = [&d](WindowId window) { d.windows.erase(window); };
         },
         {kMain},
         {{kProgram, core::kLeavingGraceMs}},
         core::kLeavingGraceMs,
         EndOutcome::Ended},
        {"closes its window, then shows a question of its own: forced at the grace",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.onAsk = [&d](WindowId window) {
                 d.windows.erase(window);
                 d.windows[kNew] = Closable(kNew, kProgram, L"#32770");
                 d.windows[kNew].owned = true;
             };
         },
         {kMain},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"no window its user could close: forced at the grace, as one that won't go",
         [](Desktop& d) { d.windows[kMain].visible = false; },
         {},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"its window disabled under a question of its own: not asked, forced at the grace",
         [](Desktop& d) {
             d.windows[kMain].enabled = false;
             d.windows[kNew] = Closable(kNew, kProgram, L"#32770");
             d.windows[kNew].owned = true;
         },
         {},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"hung since before zero, its window hidden behind the system's ghost: asked all the same",
         [](Desktop& d) {
             d.windows[kMain].visible = false;
             d.windows[kMain].hung = true;
             d.processes[kProgram].busyUntilMs = 3'600'000;
         },
         {kMain},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"hangs once asked, its window behind a ghost at the grace: forced then, not given the longer wait",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.onAsk = [&d](WindowId window) {
                 d.windows[window].visible = false;
                 d.windows[window].hung = true;
             };
         },
         {kMain},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"its close button greyed out (an installer at work): not asked, forced at the grace",
         [](Desktop& d) { d.windows[kMain].closeGreyed = true; },
         {},
         {{kProgram, 10'000}},
         10'000,
         EndOutcome::Ended},
        {"its window refuses the request (elevated): forced at once, and that is refused too",
         [](Desktop& d) {
             d.refusedPosts[kMain] = true;
             d.processes[kProgram].refusesForce = true;
         },
         {},
         {},
         0,
         EndOutcome::Refused},
        {"forced, it lingers beyond the wait: refused, told after the wait",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.processes[kProgram].exitsAfterForceMs = kNever;
         },
         {kMain},
         {{kProgram, 10'000}},
         15'000,
         EndOutcome::Refused},
        {"forced, it takes a second to go: ended",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.processes[kProgram].exitsAfterForceMs = 1000;
         },
         {kMain},
         {{kProgram, 10'000}},
         11'000,
         EndOutcome::Ended},
        {"exits by itself during the grace: over then",
         [](Desktop& d) {
             d.processes[kProgram].exitsAfterAskMs = kNever;
             d.processes[kProgram].exitAt = 4000;
         },
         {kMain},
         {},
         4000,
         EndOutcome::Ended},
        {"a tool window and one it owns are not asked",
         [](Desktop& d) {
             d.windows[kTool] = Closable(kTool, kProgram);
             d.windows[kTool].toolWindow = true;
             d.windows[kSecond] = Closable(kSecond, kProgram);
             d.windows[kSecond].owned = true;
         },
         {kMain},
         {},
         0,
         EndOutcome::Ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop;
        desktop.processes[kProgram] = {};
        desktop.windows[kMain] = Closable(kMain, kProgram);
        c.setUp(desktop);
        const EndRun run = Drive(desktop, Entry(kProgram, kMain));
        EXPECT_EQ(c.asked, run.asked);
        EXPECT_EQ(c.forced, run.forced);
        EXPECT_EQ(c.overAtMs, run.overAtMs);
        EXPECT_EQ(c.outcome, run.outcome);
    }
}

// The edges of the end: what is over before anything is asked, what is
// never asked, and the grace through a sleep.
TEST(Closing, EdgesOfTheEnd)
{
    {
        SCOPED_TRACE("Halvetor's own window chosen: it closes itself, nothing asked or ended");
        Desktop desktop;
        desktop.processes[kSelf] = {};
        desktop.windows[kMain] = Closable(kMain, kSelf);
        const EndRun run = Drive(desktop, Entry(kSelf, kMain));
        EXPECT_EQ(0, run.overAtMs);
        EXPECT_EQ(EndOutcome::Ended, run.outcome);
        EXPECT_TRUE(run.asked.empty());
        EXPECT_TRUE(desktop.terminateAsked.empty());
    }
    {
        SCOPED_TRACE("the program gone before zero: nothing asked, over at once");
        Desktop desktop;
        desktop.processes[kProgram].running = false;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        const EndRun run = Drive(desktop, Entry(kProgram, kMain));
        EXPECT_EQ(0, run.overAtMs);
        EXPECT_EQ(EndOutcome::Gone, run.outcome);
        EXPECT_TRUE(run.asked.empty());
    }
    {
        SCOPED_TRACE("its id gone to a newer program: that one is neither asked nor ended");
        Desktop desktop;
        desktop.processes[kProgram].created = 2000;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        const EndRun run = Drive(desktop, Entry(kProgram, kMain, 1000));
        EXPECT_EQ(EndOutcome::Gone, run.outcome);
        EXPECT_TRUE(run.asked.empty());
        EXPECT_TRUE(run.forced.empty());
    }
    {
        SCOPED_TRACE("a window opened while closing is not asked: it may be the question to the user");
        Desktop desktop;
        desktop.processes[kProgram].exitsAfterAskMs = 2000;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        desktop.onAsk = [&](WindowId) { desktop.windows[kNew] = Closable(kNew, kProgram); };
        const EndRun run = Drive(desktop, Entry(kProgram, kMain));
        EXPECT_EQ(std::vector<WindowId>{kMain}, run.asked);
        EXPECT_EQ(2000, run.overAtMs);
    }
    {
        SCOPED_TRACE("the question only on its second window: both asked, the user has the grace to answer");
        Desktop desktop;
        desktop.processes[kProgram].exitsAfterAskMs = kNever;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        desktop.windows[kSecond] = Closable(kSecond, kProgram);
        // Answered after 6 s: it saves and exits.
        desktop.onAsk = [&](WindowId window) {
            if (window == kSecond)
                desktop.processes[kProgram].exitAt = 6000;
        };
        const EndRun run = Drive(desktop, Entry(kProgram, kMain));
        EXPECT_EQ((std::vector<WindowId>{kMain, kSecond}), run.asked);
        EXPECT_TRUE(run.forced.empty());
        EXPECT_EQ(6000, run.overAtMs);
    }
    {
        SCOPED_TRACE("a sleep during the grace: the grace stands still from the suspend to the resume");
        Desktop desktop;
        desktop.processes[kProgram].exitsAfterAskMs = kNever;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        bool slept = false;
        // Asleep from 2 s, the clock runs on for an hour (a standby), awake at 3,602 s.
        const auto sleep = [&](core::Countdown& countdown, std::int64_t) {
            if (slept)
                return;
            slept = true;
            countdown.Suspend(Clock(2000));
            countdown.Resume(Clock(3'602'000));
        };
        const EndRun run = Drive(desktop, Entry(kProgram, kMain), sleep);
        ASSERT_EQ(1u, run.forced.size());
        EXPECT_EQ(3'600'000 + 10'000, run.forced[0].second);
    }
}

// Asleep during the forced ends' wait, the wait stands still too, as the
// grace does: a program forced before the sleep and gone a moment after the
// machine wakes was ended, and one that stays is told as not ended only once
// 5 s of waking time have passed since the force.
TEST(Closing, ASleepDuringTheForcedEndsWaitHoldsTheWaitToo)
{
    // Forced at the grace; asleep a second later, for an hour.
    constexpr std::int64_t kAsleep = 11'000, kAwake = kAsleep + 3'600'000;
    const struct {
        const char* what;
        std::optional<std::int64_t> exitAt;
        EndOutcome outcome;
        std::int64_t overAtMs;
    } cases[] = {
        {"gone 2 s after waking: ended then", kAwake + 2000, EndOutcome::Ended, kAwake + 2000},
        {"still there: told 5 s of waking time after the force", std::nullopt, EndOutcome::Refused, kAwake + 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop;
        desktop.processes[kProgram].exitsAfterAskMs = kNever;
        desktop.processes[kProgram].exitsAfterForceMs = kNever;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        bool slept = false;
        // At the first look after the force; nothing happens on the desktop
        // between the force and the sleep.
        const auto sleep = [&](core::Countdown& countdown, std::int64_t) {
            if (slept || desktop.forced.empty())
                return;
            slept = true;
            countdown.Suspend(Clock(kAsleep));
            desktop.MoveTo(kAwake);
            countdown.Resume(Clock(kAwake));
            if (c.exitAt)
                desktop.processes[kProgram].exitAt = *c.exitAt;
        };
        const EndRun run = Drive(desktop, Entry(kProgram, kMain), sleep);
        EXPECT_TRUE(slept);
        EXPECT_EQ((std::vector<std::pair<ProcessId, std::int64_t>>{{kProgram, 10'000}}), run.forced);
        EXPECT_EQ(c.outcome, run.outcome);
        EXPECT_EQ(c.overAtMs, run.overAtMs);
    }
}

// A store app's entry is its frame's window, owned by the frame host: the
// frame is asked, and the app's own process is what must go.
TEST(Closing, AStoreAppIsAskedThroughItsFrameWindow)
{
    constexpr ProcessId kFrameHost = 50;
    Desktop desktop;
    desktop.processes[kFrameHost].exitsAfterAskMs = kNever;
    desktop.processes[kProgram].exitsAfterAskMs = kNever;
    desktop.windows[kMain] = Closable(kMain, kFrameHost, L"ApplicationFrameWindow");
    // Closing the frame closes the app inside it.
    desktop.onAsk = [&](WindowId window) {
        if (window == kMain)
            desktop.processes[kProgram].exitAt = desktop.now + 500;
    };
    const EndRun run = Drive(desktop, Entry(kProgram, kMain));
    EXPECT_EQ(std::vector<WindowId>{kMain}, run.asked);
    EXPECT_TRUE(run.forced.empty());
    EXPECT_EQ(500, run.overAtMs);
    EXPECT_TRUE(desktop.Runs(kFrameHost));
}

// A store app with two windows has two frames, both the frame host's: each
// frame whose app is the chosen one is asked, the listed one first; another
// app's frame is not.
TEST(Closing, EveryFrameOfAStoreAppIsAsked)
{
    constexpr ProcessId kFrameHost = 50, kOtherApp = 41;
    Desktop desktop;
    desktop.processes[kFrameHost].exitsAfterAskMs = kNever;
    desktop.processes[kProgram].exitsAfterAskMs = kNever;
    desktop.processes[kOtherApp].exitsAfterAskMs = kNever;
    for (const auto& [frame, app] : {std::pair{kMain, kProgram}, {kSecond, kProgram}, {kTool, kOtherApp}}) {
        desktop.windows[frame] = Closable(frame, kFrameHost, L"ApplicationFrameWindow");
        desktop.details[frame] = {L"ApplicationFrameWindow", app};
    }
    // The app closes once both its windows are closed.
    desktop.onAsk = [&](WindowId window) {
        desktop.windows.erase(window);
        if (!desktop.windows.count(kMain) && !desktop.windows.count(kSecond))
            desktop.processes[kProgram].exitAt = desktop.now + 300;
    };
    const EndRun run = Drive(desktop, Entry(kProgram, kMain));
    EXPECT_EQ((std::vector<WindowId>{kMain, kSecond}), run.asked);
    EXPECT_TRUE(run.forced.empty());
    EXPECT_EQ(300, run.overAtMs);
    EXPECT_TRUE(desktop.Runs(kOtherApp));
    EXPECT_TRUE(desktop.windows.count(kTool)) << "another app's frame was asked";
}

// Programs that serve other windows of the user's: the desktop's shell owns
// the desktop and the taskbar (a close posted to the desktop asks to shut
// Windows down), folder windows may run in an explorer.exe of their own
// with a copy or move in it, and the terminal runs every terminal window in
// one process. Only the chosen window is asked, the others stay, and the
// program is never ended; a window that stays past the grace is a failed
// end. Nothing tells of the window's going: it is noticed within 0.3 s.
TEST(Closing, AProgramServingOtherWindowsHasOnlyTheChosenOneClosed)
{
    constexpr ProcessId kHost = 60;
    constexpr WindowId kDesktop = 0x10, kTaskbar = 0x20, kWorker = 0x30;
    const std::wstring explorer = L"C:\\Windows\\explorer.exe";
    struct Case {
        const char* what;
        std::wstring chosenClass;
        std::wstring image;
        std::vector<std::pair<WindowId, std::wstring>> others;
    } cases[] = {
        {"a folder window of the desktop's shell",
         L"CabinetWClass",
         explorer,
         {{kDesktop, L"Progman"}, {kTaskbar, L"Shell_TrayWnd"}, {kWorker, L"workerw"}}},
        {"a folder window of an explorer.exe of its own, beside another",
         L"CabinetWClass",
         explorer,
         {{kSecond, L"CabinetWClass"}}},
        {"a copy's progress in an explorer.exe of its own", L"OperationStatusWindow", L"c:\\windows\\EXPLORER.EXE", {}},
        {"a folder window in a process of another name",
         L"CabinetWClass",
         L"C:\\Tools\\host.exe",
         {{kSecond, L"CabinetWClass"}}},
        {"a terminal window, beside another",
         L"CASCADIA_HOSTING_WINDOW_CLASS",
         L"C:\\Program Files\\WindowsApps\\WindowsTerminal.exe",
         {{kSecond, L"CASCADIA_HOSTING_WINDOW_CLASS"}}},
    };
    for (const auto& c : cases) {
        for (const bool closes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (closes ? ", it closes" : ", a question nobody answers"));
            Desktop desktop;
            desktop.processes[kHost].exitsAfterAskMs = kNever;
            desktop.processes[kHost].image = c.image;
            desktop.windows[kMain] = Closable(kMain, kHost, c.chosenClass);
            for (const auto& [window, className] : c.others)
                desktop.windows[window] = Closable(window, kHost, className);
            // It goes a moment after the request, as the window takes it.
            desktop.onAsk = [&](WindowId window) {
                if (closes)
                    desktop.windowGoesAt[window] = desktop.now + 100;
            };
            const EndRun run = Drive(desktop, Entry(kHost, kMain));
            EXPECT_EQ(std::vector<WindowId>{kMain}, run.asked);
            EXPECT_TRUE(desktop.terminateAsked.empty());
            EXPECT_TRUE(desktop.Runs(kHost));
            for (const auto& [window, className] : c.others)
                EXPECT_TRUE(desktop.windows.count(window));
            EXPECT_EQ(closes ? EndOutcome::Ended : EndOutcome::Refused, run.outcome);
            if (closes) {
                EXPECT_LE(run.overAtMs, 300) << "its going noticed late";
            } else {
                EXPECT_EQ(10'000, run.overAtMs);
            }
        }
    }
}

// A served window that can't take the request now (disabled under a
// delete confirmation, its close button greyed) is not asked, as no window
// is: a close would destroy it from inside the dialog's loop, and the
// desktop's Explorer with its taskbar may go with it. Nothing is ended.
TEST(Closing, AServedWindowThatCantTakeTheRequestNowIsNotAsked)
{
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled under a dialog of its own" : "its close button greyed");
        Desktop desktop;
        desktop.processes[kProgram].image = L"C:\\Windows\\explorer.exe";
        desktop.processes[kProgram].exitsAfterAskMs = kNever;
        desktop.windows[kMain] = Closable(kMain, kProgram, L"CabinetWClass");
        if (disabled)
            desktop.windows[kMain].enabled = false;
        else
            desktop.windows[kMain].closeGreyed = true;
        const EndRun run = Drive(desktop, Entry(kProgram, kMain));
        EXPECT_TRUE(run.asked.empty());
        EXPECT_TRUE(desktop.terminateAsked.empty());
        EXPECT_EQ(EndOutcome::Refused, run.outcome);
        EXPECT_EQ(10'000, run.overAtMs);
    }
}

// Of a program's windows, those its user could close from the taskbar are
// asked, the listed one first and each once; never one of Halvetor's own,
// nor the desktop or a taskbar, where a close asks to shut Windows down.
TEST(Closing, OnlyWindowsItsUserCouldCloseFromTheTaskbarAreAsked)
{
    using Windows = std::vector<WindowId>;
    const Windows both{kMain, kSecond}, listedOnly{kMain};
    struct Case {
        const char* what;
        // Changes the program's second window, or the listed one.
        std::function<void(Desktop&)> change;
        Windows asked;
    } cases[] = {
        {"a main window", [](Desktop&) {}, both},
        {"hidden", [](Desktop& d) { d.windows[kSecond].visible = false; }, listedOnly},
        {"kept out of sight by its program", [](Desktop& d) { d.windows[kSecond].cloakedByApp = true; }, listedOnly},
        {"a tool window", [](Desktop& d) { d.windows[kSecond].toolWindow = true; }, listedOnly},
        {"owned: a dialog, not on the taskbar", [](Desktop& d) { d.windows[kSecond].owned = true; }, listedOnly},
        {"owned, but on the taskbar",
         [](Desktop& d) { d.windows[kSecond].owned = d.windows[kSecond].appWindow = true; }, both},
        {"gone", [](Desktop& d) { d.windows[kSecond].exists = false; }, listedOnly},
        // A program with the desktop or a taskbar serves other windows: only
        // the listed one is asked, and not when it is one of these.
        {"the desktop, listed", [](Desktop& d) { d.windows[kMain].className = L"Progman"; }, {}},
        {"the desktop behind the icons, listed", [](Desktop& d) { d.windows[kMain].className = L"WorkerW"; }, {}},
        {"the taskbar, listed", [](Desktop& d) { d.windows[kMain].className = L"Shell_TrayWnd"; }, {}},
        {"another monitor's taskbar, listed",
         [](Desktop& d) { d.windows[kMain].className = L"shell_secondarytraywnd"; },
         {}},
        // Only a listed window can be another process's: its handle is
        // Halvetor's own window's now.
        {"Halvetor's own, listed", [](Desktop& d) { d.windows[kMain].owner = kSelf; }, {kSecond}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop;
        desktop.processes[kProgram].exitsAfterAskMs = 50;
        desktop.windows[kMain] = Closable(kMain, kProgram);
        desktop.windows[kSecond] = Closable(kSecond, kProgram);
        c.change(desktop);
        const EndRun run = Drive(desktop, Entry(kProgram, kMain));
        EXPECT_EQ(c.asked, run.asked);
    }
    // The entry's own window comes first wherever the system lists it, and once.
    Desktop desktop;
    desktop.processes[kProgram].exitsAfterAskMs = 50;
    desktop.windows[kMain] = Closable(kMain, kProgram);
    desktop.windows[kSecond] = Closable(kSecond, kProgram);
    const EndRun run = Drive(desktop, Entry(kProgram, kSecond));
    EXPECT_EQ((Windows{kSecond, kMain}), run.asked);
}

// ---- a console window's programs

constexpr ProcessId kCmd = 10, kPing = 20, kOther = 30;
constexpr WindowId kConsole = 0x500;

Desktop ConsoleDesktop(std::vector<ProcessId> attached)
{
    Desktop desktop;
    for (ProcessId id : attached)
        desktop.processes[id] = {};
    desktop.consoles[kConsole] = attached;
    // The console host names the first process attached as the window's owner.
    desktop.windows[kConsole] = Closable(kConsole, attached.front(), L"ConsoleWindowClass");
    return desktop;
}

// What still runs in a console at the force is ended in this order: its
// shell first, so that it starts nothing new, then the programs in it in
// the console's order; each once, never an id of 0, never Halvetor, which
// is attached while it asks.
TEST(ConsoleClose, TheShellFirstThenTheProgramsInItNeverHalvetor)
{
    using Ids = std::vector<ProcessId>;
    struct Case {
        const char* what;
        Ids attached; // as the console lists them
        Ids order;
    } cases[] = {
        {"newest first, as the console lists them", {kSelf, kPing, kCmd}, {kCmd, kPing}},
        {"the shell listed first", {kCmd, kPing, kSelf}, {kCmd, kPing}},
        {"two programs in it, in the console's order", {kSelf, kOther, kPing, kCmd}, {kCmd, kOther, kPing}},
        {"the shell gone from it", {kSelf, kPing}, {kPing}},
        {"an id twice, or none", {kPing, 0, kPing, kCmd}, {kCmd, kPing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop;
        // Each with a creation time of its own: one ended under another's is
        // not ended. Halvetor runs, as it does while it asks.
        for (ProcessId id : c.attached)
            if (id != kSelf)
                desktop.processes[id].created = 1000 + id;
        desktop.processes[kSelf].created = 1;
        desktop.processes[kCmd].created = 1000 + kCmd;
        for (auto& [id, process] : desktop.processes)
            process.exitsAfterAskMs = kNever;
        desktop.consoles[kConsole] = c.attached;
        desktop.windows[kConsole] = Closable(kConsole, kCmd, L"ConsoleWindowClass");
        // Not listed, the shell exited before zero, and the console host gave
        // the window to the next program in it.
        if (std::find(c.attached.begin(), c.attached.end(), kCmd) == c.attached.end()) {
            desktop.processes[kCmd].exitAt = -1;
            desktop.windows[kConsole].owner = c.order.front();
        }
        const EndRun run = Drive(desktop, Entry(kCmd, kConsole, 1000 + kCmd));
        // Its own close is let run 5 s for each program in it, each counted once.
        const std::int64_t at = std::max(core::kCloseGraceMs,
                                         static_cast<std::int64_t>(c.order.size()) * core::kConsoleCloseEachMs);
        std::vector<std::pair<ProcessId, std::int64_t>> forced;
        for (ProcessId id : c.order)
            forced.push_back({id, at});
        EXPECT_EQ(forced, run.forced);
        EXPECT_EQ(c.order, desktop.terminateAsked) << "something else was ended, or asked twice";
    }
}

// The console window is asked to close as a whole, as its close button
// does: Windows then closes every program in it. What still runs at the
// grace is ended, the shell first; Halvetor is never among them.
TEST(ConsoleClose, TheWindowIsAskedAndEveryProgramInItGoesPolitelyOrByForce)
{
    for (const bool polite : {true, false}) {
        SCOPED_TRACE(polite ? "the programs close with the console" : "the programs ignore the close");
        Desktop desktop = ConsoleDesktop({kCmd, kPing});
        for (ProcessId id : {kCmd, kPing})
            desktop.processes[id].exitsAfterAskMs = polite ? 200 : kNever;
        const EndRun run = Drive(desktop, Entry(kCmd, kConsole));
        EXPECT_EQ(std::vector<WindowId>{kConsole}, run.asked);
        EXPECT_EQ(EndOutcome::Ended, run.outcome);
        EXPECT_FALSE(desktop.Runs(kCmd) || desktop.Runs(kPing));
        using Forced = std::vector<std::pair<ProcessId, std::int64_t>>;
        EXPECT_EQ(polite ? Forced{} : (Forced{{kCmd, 10'000}, {kPing, 10'000}}), run.forced);
        // The host closes them one after another.
        EXPECT_EQ(polite ? 400 : 10'000, run.overAtMs);
        EXPECT_EQ(0u, std::count(desktop.terminateAsked.begin(), desktop.terminateAsked.end(), kSelf));
        // Attached while the console closes, Halvetor would be closed with it.
        if (polite) {
            EXPECT_EQ(std::vector<ProcessId>{kCmd}, desktop.consoleAsked) << "attached again while it closed";
        }
    }
}

// A shell running a loop starts the next program the moment its child is
// ended: the shell goes first; and what was started in the console anyway
// (ending only begins with the call) is found by asking it again, until
// nothing of it is left.
TEST(ConsoleClose, AShellThatStartsTheNextProgramLeavesNothingBehind)
{
    for (const bool asItIsEnded : {false, true}) {
        SCOPED_TRACE(asItIsEnded ? "the shell starts one more as it is being ended"
                                 : "the shell starts the next when its child ends");
        Desktop desktop = ConsoleDesktop({kCmd, kPing});
        for (ProcessId id : {kCmd, kPing})
            desktop.processes[id].exitsAfterAskMs = kNever;
        ProcessId next = 70;
        const auto startNext = [&] {
            desktop.processes[next].exitsAfterAskMs = kNever;
            desktop.consoles[kConsole].push_back(next++);
        };
        if (asItIsEnded) {
            desktop.processes[kCmd].onEnd = startNext;
        } else {
            desktop.processes[kPing].onEnd = [&] {
                if (desktop.Runs(kCmd))
                    startNext();
            };
        }
        const EndRun run = Drive(desktop, Entry(kCmd, kConsole));
        EXPECT_EQ(EndOutcome::Ended, run.outcome);
        for (ProcessId id : desktop.consoles[kConsole])
            EXPECT_FALSE(desktop.Runs(id)) << "left running: " << id;
        ASSERT_FALSE(run.forced.empty());
        EXPECT_EQ(kCmd, run.forced.front().first);
        EXPECT_EQ(asItIsEnded ? 71u : 70u, next);
    }
}

// A console whose programs keep starting the next one, each as it is being
// ended (gone a moment later), is asked again for what started in it only a
// bounded number of times, and the end is over: Halvetor never keeps
// attaching to that console.
TEST(ConsoleClose, AConsoleThatKeepsStartingProgramsIsAskedABoundedNumberOfTimes)
{
    Desktop desktop = ConsoleDesktop({kCmd, kPing});
    ProcessId next = 70;
    std::function<void()> startNext = [&] {
        const ProcessId id = next++;
        desktop.processes[id].exitsAfterAskMs = kNever;
        desktop.processes[id].exitsAfterForceMs = 1;
        desktop.processes[id].onEnd = startNext;
        desktop.consoles[kConsole].push_back(id);
    };
    for (ProcessId id : {kCmd, kPing})
        desktop.processes[id].exitsAfterAskMs = kNever;
    desktop.processes[kPing].exitsAfterForceMs = 1;
    desktop.processes[kPing].onEnd = startNext;
    const EndRun run = Drive(desktop, Entry(kCmd, kConsole));
    EXPECT_NE(kNever, run.overAtMs) << "not over";
    EXPECT_EQ(static_cast<size_t>(core::kConsoleAskings), desktop.consoleAsked.size());
}

// The console host gives the window to another attached process once its
// first one exits: the console is asked through the window's owner now.
TEST(ConsoleClose, AConsoleWhoseListedOwnerHasGoneIsAskedThroughItsOwnerNow)
{
    for (const bool beforeZero : {true, false}) {
        SCOPED_TRACE(beforeZero ? "the shell exited before zero" : "the shell exits during the grace");
        Desktop desktop = ConsoleDesktop({kCmd, kPing, kOther});
        for (ProcessId id : {kCmd, kPing, kOther})
            desktop.processes[id].exitsAfterAskMs = kNever;
        desktop.processes[kCmd].exitAt = beforeZero ? -1 : 3000;
        const EndRun run = Drive(desktop, Entry(kCmd, kConsole));
        EXPECT_EQ(std::vector<WindowId>{kConsole}, run.asked);
        EXPECT_EQ(EndOutcome::Ended, run.outcome);
        EXPECT_FALSE(desktop.Runs(kPing) || desktop.Runs(kOther));
        EXPECT_NE(desktop.consoleAsked.end(),
                  std::find(desktop.consoleAsked.begin(), desktop.consoleAsked.end(), kPing));
    }
}

// The console's processes come with their creation times, read while
// attached: one that exits and whose id goes to another program before the
// force is not the one ended.
TEST(ConsoleClose, AnIdReusedBetweenTheListAndTheForceIsNotEnded)
{
    Desktop desktop = ConsoleDesktop({kCmd, kPing});
    for (ProcessId id : {kCmd, kPing})
        desktop.processes[id].exitsAfterAskMs = kNever;
    // At 5 s the program in it exits and an unrelated one, made later, gets its id.
    bool reused = false;
    const auto reuse = [&](core::Countdown&, std::int64_t at) {
        if (reused || at < 5000)
            return;
        reused = true;
        desktop.processes[kPing] = {};
        desktop.processes[kPing].created = 5555;
        desktop.consoles[kConsole] = {kCmd};
    };
    desktop.processes[kPing].exitAt = 5000;
    const EndRun run = Drive(desktop, Entry(kCmd, kConsole), reuse);
    EXPECT_TRUE(reused);
    EXPECT_EQ(EndOutcome::Ended, run.outcome);
    EXPECT_TRUE(desktop.Runs(kPing)) << "the program that took the id was ended";
    EXPECT_EQ((std::vector<std::pair<ProcessId, std::int64_t>>{{kCmd, 10'000}}), run.forced);
}

// The console host signals its programs one at a time, each given up to
// 5 s: a console of programs that take their time to clean up may take
// longer than the grace to close. Nothing of it is forced, nor attached to,
// while its own close may still be under way: up to 5 s for each program in
// it at zero, 30 s at most.
TEST(ConsoleClose, AConsolesOwnCloseIsLetFinishOneProgramAtATime)
{
    using Forced = std::vector<std::pair<ProcessId, std::int64_t>>;
    struct Case {
        const char* what;
        std::vector<ProcessId> attached;
        std::int64_t eachTakesMs;
        Forced forced;
        std::int64_t overAtMs;
        std::int64_t hungAppTimeoutMs = core::kConsoleCloseEachMs;
    } cases[] = {
        {"three programs of 4 s each: closed by 12 s, past the grace", {kCmd, kPing, kOther}, 4000, {}, 12'000},
        {"two of 4.9 s each, within the grace", {kCmd, kPing}, 4900, {}, 9800},
        {"two of 7 s each, the user's hung-app timeout 8 s", {kCmd, kPing}, 7000, {}, 14'000, 8000},
        {"seven of 4.9 s each: the last forced at 30 s, the most a close is given",
         {kCmd, kPing, kOther, 31, 32, 33, 34},
         4900,
         {{34, core::kConsoleCloseMostMs}},
         core::kConsoleCloseMostMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop = ConsoleDesktop(c.attached);
        desktop.hungAppTimeoutMs = c.hungAppTimeoutMs;
        for (ProcessId id : c.attached)
            desktop.processes[id].exitsAfterAskMs = c.eachTakesMs;
        const EndRun run = Drive(desktop, Entry(kCmd, kConsole));
        EXPECT_EQ(EndOutcome::Ended, run.outcome);
        EXPECT_EQ(c.forced, run.forced);
        EXPECT_EQ(c.overAtMs, run.overAtMs);
        for (ProcessId id : c.attached)
            EXPECT_FALSE(desktop.Runs(id)) << "left running: " << id;
        // Asked once, at zero; attached again only to force.
        EXPECT_EQ(c.forced.empty() ? 1u : 2u, desktop.consoleAsked.size());
    }
}

// Each step says when what still runs will be forced, for the icon's tip:
// counted down to the grace's end, then on to the longer wait of a program
// on its way out; nothing once it is forced.
TEST(Closing, EachStepSaysWhenTheForceComes)
{
    Desktop desktop;
    desktop.processes[kProgram].exitsAfterAskMs = 25'000;
    desktop.windows[kMain] = Closable(kMain, kProgram);
    desktop.onAsk = [&](WindowId window) { desktop.windows.erase(window); };
    const EndRun run = Drive(desktop, Entry(kProgram, kMain));
    ASSERT_EQ(25'000, run.overAtMs);
    ASSERT_FALSE(run.forceIn.empty());
    EXPECT_EQ(std::make_pair(std::int64_t{0}, std::optional<std::int64_t>{10'000}), run.forceIn.front());
    // Looked at as each whole second passes, the count always the time left.
    std::int64_t last = -1;
    for (const auto& [at, forceIn] : run.forceIn) {
        ASSERT_TRUE(forceIn) << at;
        EXPECT_EQ((at < core::kCloseGraceMs ? core::kCloseGraceMs : core::kLeavingGraceMs) - at, *forceIn) << at;
        EXPECT_LE(at - last, 1000) << "no look for longer than a second before " << at;
        last = at;
    }

    Desktop ignoring;
    ignoring.processes[kProgram].exitsAfterAskMs = kNever;
    ignoring.processes[kProgram].exitsAfterForceMs = 2000;
    ignoring.windows[kMain] = Closable(kMain, kProgram);
    const EndRun forced = Drive(ignoring, Entry(kProgram, kMain));
    ASSERT_EQ(12'000, forced.overAtMs);
    for (const auto& [at, forceIn] : forced.forceIn)
        EXPECT_EQ(at < core::kCloseGraceMs, forceIn.has_value()) << at;
}

} // namespace
