// The countdown's life on a fake clock, through what the window sees: the
// time shown, the next look, the progress, the warning, and what the end
// came to. The end meets a desktop on which each listed program closes as
// soon as its window is asked to.
#include "core/countdown/countdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/countdown/warning_text.h"

namespace {

using core::ClockTicks;
using core::kDayMs;
using core::kTicksPerMs;
using core::ProcessId;
using core::ProgramEntry;
using core::ProgramList;
using core::TimeOfDayMs;
using core::WindowId;

constexpr ClockTicks kStart = 987'654'321;
constexpr ProcessId kSelf = 99;

ClockTicks AtMs(std::int64_t ms)
{
    return kStart + static_cast<ClockTicks>(ms) * kTicksPerMs;
}

// Entries have no ==; this compares every field and prints readably.
using EntryKey = std::tuple<std::wstring, std::wstring, std::uint32_t, std::optional<std::uint64_t>>;

EntryKey KeyOf(const ProgramEntry& e)
{
    return EntryKey{e.title, e.text, e.process.id, e.process.creationTime};
}

// Each listed program runs until its window is asked to close, and then
// closes at once; or, ignoring the request, until it is ended by force.
class Desktop final : public core::ProcessList, public core::WindowList, public core::ConsoleList {
public:
    std::map<WindowId, ProgramEntry> entries; // by their windows
    std::map<EntryKey, WindowId> windowOf;
    std::set<ProcessId> closed;
    std::vector<EntryKey> asked; // whose window was asked to close
    std::vector<ProcessId> forced;
    bool ignoresAsks = false;
    bool lingersAfterForce = false; // gone only when the test says so

    // A new countdown meets each program running again.
    void Reset()
    {
        closed.clear();
        asked.clear();
        forced.clear();
        ignoresAsks = lingersAfterForce = false;
    }

    core::ProcessTable Known() override { return {}; }
    core::ProcessFacts Facts(ProcessId) override { return {}; }
    core::EndAccess Access(ProcessId) override { return {}; }
    core::RunState Watch(const core::ProcessIdentity& p) override
    {
        return closed.count(p.id) ? core::RunState::Gone : core::RunState::Running;
    }
    core::EndResult Terminate(const core::ProcessIdentity& p) override
    {
        forced.push_back(p.id);
        if (!lingersAfterForce)
            closed.insert(p.id);
        return {core::EndStage::Ended};
    }
    void TellExitsTo(std::uintptr_t, std::uint32_t) override {}
    void LetGoOfExited() override {}

    core::TitledWindows Titled(const std::vector<ProcessId>&) override { return {}; }
    core::WindowDetails Details(WindowId) override { return {}; }
    core::WindowState State(WindowId window) override
    {
        core::WindowState state;
        state.window = window;
        const auto found = entries.find(window);
        if (found == entries.end() || closed.count(found->second.process.id))
            return state;
        state.exists = state.visible = true;
        state.owner = found->second.process.id;
        state.className = L"Main";
        return state;
    }
    std::vector<core::WindowState> TopLevelOf(ProcessId) override { return {}; }
    bool AskToClose(WindowId window) override
    {
        const ProgramEntry& entry = entries.at(window);
        asked.push_back(KeyOf(entry));
        if (!ignoresAsks)
            closed.insert(entry.process.id);
        return true;
    }

    std::optional<std::vector<core::ProcessIdentity>> Attached(WindowId, ProcessId) override { return std::nullopt; }
};

Desktop& TheDesktop()
{
    static Desktop desktop;
    return desktop;
}

ProgramEntry Entry(const std::wstring& title, std::uint32_t id, std::optional<std::uint64_t> created)
{
    ProgramEntry entry{title, title + L" (x.exe)", {id, created}};
    Desktop& desktop = TheDesktop();
    const auto [at, added] = desktop.windowOf.emplace(KeyOf(entry), 0x100 + desktop.windowOf.size() * 0x10);
    entry.window = at->second;
    desktop.entries[entry.window] = entry;
    return entry;
}

std::optional<EntryKey> Key(const ProgramEntry* e)
{
    if (!e)
        return std::nullopt;
    return KeyOf(*e);
}

std::optional<EntryKey> Key(const std::optional<ProgramEntry>& e)
{
    return Key(e ? &*e : nullptr);
}

// What the window does after an event, as these tests compare it.
enum class State {
    Stopped,       // no countdown runs
    Running,       // counting down
    EndProgram,    // over: the target was asked to close, and closed
    ProgramGone,   // over: the chosen program left the list; Halvetor closes
    NothingChosen, // over: nothing was chosen; Halvetor stays open
    Closing,       // the close goes on: none of these tests comes here
};

void PrintTo(State state, std::ostream* os)
{
    constexpr const char* kNames[] = {"Stopped", "Running", "EndProgram", "ProgramGone", "NothingChosen", "Closing"};
    *os << kNames[static_cast<int>(state)];
}

struct Answer {
    State state = State::Stopped;
    TimeOfDayMs shown = 0;
    std::uint32_t nextTickMs = 0;
    core::Progress progress{0, 0};
    bool flash = false;
    bool warn = false;
    std::optional<ProgramEntry> target; // with State::EndProgram: the entry whose window was asked

    bool Over() const { return state != State::Stopped && state != State::Running; }
};

// The value under test, its answers read as Answer: the warning must name the
// target, the icon's tip the time shown and the target, and an end that
// closes the program must have asked its window.
class Countdown {
public:
    Countdown() : value_(core::CloseRoles{TheDesktop(), TheDesktop(), TheDesktop(), kSelf}) { TheDesktop().Reset(); }

    Answer Start(TimeOfDayMs shown, const std::optional<ProgramEntry>& selected, ClockTicks now)
    {
        if (!value_.Running() && !value_.ClosingUnderWay())
            TheDesktop().Reset();
        return Read(value_.Start(shown, selected, now));
    }
    std::optional<Answer> Edit(TimeOfDayMs shown, ClockTicks now)
    {
        const auto answer = value_.Edit(shown, now);
        return answer ? std::optional<Answer>(Read(*answer)) : std::nullopt;
    }
    void Choose(const ProgramEntry& entry) { value_.Choose(entry); }
    int Rebuilt(const ProgramList& entries) { return value_.Rebuilt(entries); }
    Answer Tick(ClockTicks now) { return Read(value_.Look(now)); }
    bool Due(ClockTicks now) const { return value_.Due(now); }
    Answer Suspend(ClockTicks now) { return Read(value_.Suspend(now)); }
    Answer Resume(ClockTicks now) { return Read(value_.Resume(now)); }
    void Stop() { value_.Stop(); }
    bool Running() const { return value_.Running(); }
    const ProgramEntry* Target() const { return value_.Target(); }

private:
    Answer Read(const core::Answer& got)
    {
        const ProgramEntry* target = value_.Target();
        Answer answer;
        answer.shown = got.shown;
        answer.progress = got.progress;
        answer.flash = got.flash;
        answer.warn = got.warn.has_value();
        if (got.warn) {
            EXPECT_TRUE(target && *got.warn == target->text) << "the warning names the target";
        }
        switch (got.phase) {
        case core::Phase::Idle:
            answer.state = State::Stopped;
            EXPECT_FALSE(got.tip.has_value()) << "no icon without a countdown";
            break;
        case core::Phase::Counting:
            answer.state = State::Running;
            answer.nextTickMs = got.lookInMs;
            EXPECT_EQ(core::IconTip(got.shown, target ? target->text : std::wstring()), got.tip.value_or(L"-"));
            break;
        case core::Phase::Closing:
            answer.state = State::Closing;
            break;
        case core::Phase::Over:
            EXPECT_FALSE(got.tip.has_value()) << "the icon goes at the end";
            EXPECT_EQ(0u, got.lookInMs);
            if (got.ending == core::Ending::ChoiceGone) {
                answer.state = State::ProgramGone;
            } else if (got.ending == core::Ending::NothingChosen) {
                answer.state = State::NothingChosen;
            } else {
                answer.state = got.ending == core::Ending::Ended ? State::EndProgram : State::Closing;
                const Desktop& desktop = TheDesktop();
                if (!desktop.asked.empty())
                    answer.target = desktop.entries.at(desktop.windowOf.at(desktop.asked.back()));
            }
            break;
        }
        return answer;
    }

    core::Countdown value_;
};

void ExpectSameAnswer(const Answer& want, const Answer& got)
{
    EXPECT_EQ(want.state, got.state);
    EXPECT_EQ(want.shown, got.shown);
    EXPECT_EQ(want.nextTickMs, got.nextTickMs);
    EXPECT_EQ(want.progress.completed, got.progress.completed);
    EXPECT_EQ(want.progress.total, got.progress.total);
    EXPECT_EQ(want.flash, got.flash);
    EXPECT_EQ(want.warn, got.warn);
    EXPECT_EQ(Key(want.target), Key(got.target));
}

// What the end would answer for the target as it stands now: a copy of the
// countdown, stopped, is run out with nothing more selected.
Answer EndOf(Countdown copy)
{
    Desktop& desktop = TheDesktop();
    const auto closed = desktop.closed;
    const auto asked = desktop.asked;
    copy.Stop();
    copy.Start(1'000, std::nullopt, AtMs(0));
    const Answer end = copy.Tick(AtMs(1'000));
    // The desktop as the countdown under test left it.
    desktop.closed = closed;
    desktop.asked = asked;
    return end;
}

// ---------------------------------------------------------------------------
// Timing: scripted sequences of starts, edits, ticks and stops on a fake clock.

enum class Op { Start, Edit, Tick, Stop, Suspend, Resume };
// Echo: the picker only told of the time just shown; nothing to apply, the count goes on.
// Due: the end is due, and comes at the look asked for at once.
enum class Then { Counting, Over, Nothing, Echo, Due };

// What the window is told while the countdown runs.
struct Shows {
    TimeOfDayMs shown = 0;       // the time left, as the picker shows it
    std::uint32_t next = 0;      // ms to the next tick
    std::uint64_t completed = 0; // the taskbar's progress
    std::uint64_t total = 0;
    bool flash = false; // the last ten seconds
};

struct Step {
    Op op;
    ClockTicks at;
    TimeOfDayMs time; // Start and Edit: the picker's time
    Then then;
    Shows shows;
};

// Each step: the clock, [the picker's time,] then what the window is told.
Step Started(ClockTicks at, TimeOfDayMs time, Shows shows)
{
    return {Op::Start, at, time, Then::Counting, shows};
}
Step StartedAndOver(ClockTicks at, TimeOfDayMs time, std::uint64_t total)
{
    return {Op::Start, at, time, Then::Over, {.completed = total, .total = total}};
}
Step Edited(ClockTicks at, TimeOfDayMs time, Shows shows)
{
    return {Op::Edit, at, time, Then::Counting, shows};
}
Step EditIgnored(ClockTicks at, TimeOfDayMs time)
{
    return {Op::Edit, at, time, Then::Nothing, {}};
}
Step EditEchoed(ClockTicks at, TimeOfDayMs time)
{
    return {Op::Edit, at, time, Then::Echo, {}};
}
Step Ticked(ClockTicks at, Shows shows)
{
    return {Op::Tick, at, 0, Then::Counting, shows};
}
Step Ends(ClockTicks at, std::uint64_t total)
{
    return {Op::Tick, at, 0, Then::Over, {.completed = total, .total = total}};
}
Step Quiet(ClockTicks at)
{
    return {Op::Tick, at, 0, Then::Nothing, {}};
}
Step Stopped(ClockTicks at)
{
    return {Op::Stop, at, 0, Then::Nothing, {}};
}
Step Suspended(ClockTicks at, Shows shows)
{
    return {Op::Suspend, at, 0, Then::Counting, shows};
}
Step SuspendDue(ClockTicks at, std::uint64_t total)
{
    return {Op::Suspend, at, 0, Then::Due, {.completed = total, .total = total}};
}
Step Resumed(ClockTicks at, Shows shows)
{
    return {Op::Resume, at, 0, Then::Counting, shows};
}
Step ResumeQuiet(ClockTicks at)
{
    return {Op::Resume, at, 0, Then::Nothing, {}};
}

struct Sequence {
    const char* what;
    std::vector<Step> steps;
};

Answer Expected(const Step& s)
{
    Answer a;
    switch (s.then) {
    case Then::Counting:
        a.state = State::Running;
        a.shown = s.shows.shown;
        a.nextTickMs = s.shows.next;
        a.progress = {s.shows.completed, s.shows.total};
        a.flash = s.shows.flash;
        break;
    case Then::Over:
        a.progress = {s.shows.total, s.shows.total};
        a.state = State::NothingChosen; // these sequences choose nothing
        break;
    case Then::Due:
        a.state = State::Running;
        a.nextTickMs = 1;
        a.progress = {s.shows.total, s.shows.total};
        break;
    case Then::Nothing:
    case Then::Echo:
        break;
    }
    return a;
}

void Play(const Sequence& sequence)
{
    Countdown c;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& s = sequence.steps[i];
        SCOPED_TRACE(testing::Message() << sequence.what << ", step " << i);
        std::optional<Answer> got;
        switch (s.op) {
        case Op::Start:
            got = c.Start(s.time, std::nullopt, s.at);
            break;
        case Op::Edit:
            got = c.Edit(s.time, s.at);
            break;
        case Op::Tick:
            EXPECT_EQ(s.then == Then::Over, c.Due(s.at));
            got = c.Tick(s.at);
            break;
        case Op::Stop:
            c.Stop();
            break;
        case Op::Suspend:
            got = c.Suspend(s.at);
            break;
        case Op::Resume:
            got = c.Resume(s.at);
            break;
        }
        if (s.op == Op::Edit && (s.then == Then::Nothing || s.then == Then::Echo))
            EXPECT_FALSE(got.has_value()) << "an edit that is none asks nothing of the window";
        else if (s.op != Op::Stop && got)
            ExpectSameAnswer(Expected(s), *got);
        else if (s.op != Op::Stop)
            ADD_FAILURE() << "no answer";
        EXPECT_EQ(s.then == Then::Counting || s.then == Then::Echo || s.then == Then::Due, c.Running());
        // Whatever was due has just been answered, or is to be at once.
        EXPECT_EQ(s.then == Then::Due, c.Due(s.at));
    }
}

// The value itself on the desktop, its programs running until ended by
// force, and gone only when the test says so.
core::Countdown OnADesktopThatIgnoresTheRequest()
{
    Desktop& desktop = TheDesktop();
    desktop.Reset();
    desktop.ignoresAsks = desktop.lingersAfterForce = true;
    return core::Countdown(core::CloseRoles{desktop, desktop, desktop, kSelf});
}

// One countdown's whole life, as the window meets it: the start, the
// warning, a sleep during which the system's clock passes the deadline, zero
// on waking, the program asked and ignoring it, the force, its exit, over.
TEST(Countdown, AWholeLifeFromTheStartToTheProgramGone)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    Desktop& desktop = TheDesktop();
    core::Countdown countdown = OnADesktopThatIgnoresTheRequest();

    core::Answer a = countdown.Start(120'000, report, AtMs(0));
    EXPECT_EQ(core::Phase::Counting, a.phase);
    EXPECT_EQ(120'000, a.shown);
    EXPECT_EQ(1'000u, a.lookInMs);
    EXPECT_EQ(core::IconTip(120'000, report.text), a.tip);
    EXPECT_FALSE(a.warn.has_value());

    a = countdown.Look(AtMs(60'000));
    EXPECT_EQ(report.text, a.warn) << "a minute is left";
    EXPECT_FALSE(countdown.Look(AtMs(61'000)).warn.has_value()) << "warned once";

    // Asleep 20 s before zero; a standby keeps the system's clock running
    // far past the deadline.
    a = countdown.Suspend(AtMs(100'000));
    EXPECT_EQ(20'000, a.shown);
    EXPECT_FALSE(countdown.Due(AtMs(1'000'000)));
    EXPECT_EQ(20'000, countdown.Look(AtMs(1'000'000)).shown);
    a = countdown.Resume(AtMs(5'000'000));
    EXPECT_EQ(core::Phase::Counting, a.phase);
    EXPECT_EQ(20'000, a.shown);
    EXPECT_TRUE(desktop.asked.empty());

    // Zero on waking time: the program is asked, the force 10 s away.
    EXPECT_FALSE(countdown.Due(AtMs(5'019'999)));
    EXPECT_TRUE(countdown.Due(AtMs(5'020'000)));
    a = countdown.Look(AtMs(5'020'000));
    EXPECT_EQ(core::Phase::Closing, a.phase);
    EXPECT_EQ(0, a.shown);
    EXPECT_EQ(120'000u, a.progress.completed);
    EXPECT_EQ(std::vector<EntryKey>{KeyOf(report)}, desktop.asked);
    EXPECT_EQ(core::kCloseGraceMs, a.forceInMs);
    EXPECT_EQ(core::ClosingTip(report.text, core::kCloseGraceMs), a.tip);
    EXPECT_EQ(1'000u, a.lookInMs);
    EXPECT_TRUE(countdown.ClosingUnderWay());

    // Looked at as the seconds to the force change; nothing forced before the grace's end.
    for (std::int64_t ms = 1'000; ms < core::kCloseGraceMs; ms += 1'000) {
        a = countdown.Look(AtMs(5'020'000 + ms));
        EXPECT_EQ(core::kCloseGraceMs - ms, a.forceInMs) << ms;
    }
    EXPECT_TRUE(desktop.forced.empty());
    EXPECT_FALSE(countdown.Exited(41, AtMs(5'029'500)).has_value()) << "another program's exit changes nothing";

    // The grace is over: it is ended by force, and over once its exit is told.
    a = countdown.Look(AtMs(5'030'000));
    EXPECT_EQ(std::vector<ProcessId>{40}, desktop.forced);
    EXPECT_EQ(core::Phase::Closing, a.phase);
    EXPECT_FALSE(a.forceInMs.has_value()) << "forced already";
    desktop.closed.insert(40);
    const std::optional<core::Answer> exited = countdown.Exited(40, AtMs(5'030'050));
    ASSERT_TRUE(exited.has_value());
    a = *exited;
    EXPECT_EQ(core::Phase::Over, a.phase);
    EXPECT_EQ(core::Ending::Ended, a.ending);
    EXPECT_TRUE(a.ClosesHalvetor());
    EXPECT_FALSE(a.tip.has_value());
    EXPECT_EQ(0u, a.lookInMs);
    EXPECT_FALSE(countdown.Due(AtMs(6'000'000)));
    EXPECT_FALSE(countdown.Look(AtMs(6'000'000)).ending.has_value()) << "the end is told once";
}

// Due at the suspend notice, the end comes at the look right after it, and
// may still come before the sleep: the close begun then stands still until
// the resume, however long a standby keeps the system's clock running.
TEST(Countdown, ACloseBegunBetweenTheSuspendAndTheSleepStandsStillToo)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    Desktop& desktop = TheDesktop();
    core::Countdown countdown = OnADesktopThatIgnoresTheRequest();
    countdown.Start(1'000, report, AtMs(0));

    const core::Answer due = countdown.Suspend(AtMs(1'200));
    EXPECT_EQ(core::Phase::Counting, due.phase);
    EXPECT_EQ(1u, due.lookInMs) << "a look at once, after the notice";
    EXPECT_TRUE(countdown.Due(AtMs(1'200)));
    EXPECT_EQ(core::Phase::Closing, countdown.Look(AtMs(1'210)).phase);
    EXPECT_EQ(std::vector<EntryKey>{KeyOf(report)}, desktop.asked);

    const core::Answer asleep = countdown.Look(AtMs(1'210 + 3'600'000));
    EXPECT_EQ(core::Phase::Closing, asleep.phase);
    EXPECT_TRUE(desktop.forced.empty()) << "forced while the machine slept";
    const core::Answer awake = countdown.Resume(AtMs(2 * 3'600'000));
    EXPECT_EQ(core::kCloseGraceMs, awake.forceInMs);
    countdown.Look(AtMs(2 * 3'600'000 + core::kCloseGraceMs - 1));
    EXPECT_TRUE(desktop.forced.empty());
    countdown.Look(AtMs(2 * 3'600'000 + core::kCloseGraceMs));
    EXPECT_EQ(std::vector<ProcessId>{40}, desktop.forced);
}

TEST(Countdown, TicksShowTheTimeLeftHoweverLateTheyComeAndTheEndIsTheFirstAtTheDeadline)
{
    const Sequence sequences[] = {
        {"on time, early, late and merged",
         {
             Started(AtMs(0), 20'000, {.shown = 20'000, .next = 1'000, .completed = 0, .total = 20'000}),
             // 3 ms late: the next one makes it up
             Ticked(AtMs(1'003), {.shown = 19'000, .next = 997, .completed = 1'003, .total = 20'000}),
             // 20 ms early: the second it was meant for
             Ticked(AtMs(1'980), {.shown = 18'000, .next = 1'020, .completed = 1'980, .total = 20'000}),
             // seven ticks merged into one
             Ticked(AtMs(9'000), {.shown = 11'000, .next = 1'000, .completed = 9'000, .total = 20'000}),
             // the last ten seconds flash
             Ticked(AtMs(10'000),
                    {.shown = 10'000, .next = 1'000, .completed = 10'000, .total = 20'000, .flash = true}),
             // the tick for 0:00:02, early
             Ticked(AtMs(17'600), {.shown = 2'000, .next = 1'400, .completed = 17'600, .total = 20'000, .flash = true}),
             Ticked(AtMs(19'999), {.shown = 1'000, .next = 1, .completed = 19'999, .total = 20'000, .flash = true}),
             // a hair before: a second still shows
             Ticked(AtMs(20'000) - 1, {.shown = 1'000, .next = 1, .completed = 19'999, .total = 20'000, .flash = true}),
             Ends(AtMs(20'000), 20'000),
             Quiet(AtMs(21'000)),
             Quiet(AtMs(40'000)),
         }},
        {"ticks merged past the deadline end it at once, not a second per tick",
         {
             Started(AtMs(0), 5'000, {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Ticked(AtMs(1'000), {.shown = 4'000, .next = 1'000, .completed = 1'000, .total = 5'000, .flash = true}),
             Ends(AtMs(12'000), 5'000),
             Quiet(AtMs(13'000)),
             Quiet(AtMs(14'000)),
         }},
        {"the nearest second either side of the half",
         {
             Started(AtMs(0), 15'000, {.shown = 15'000, .next = 1'000, .completed = 0, .total = 15'000}),
             Ticked(AtMs(5'499), {.shown = 10'000, .next = 501, .completed = 5'499, .total = 15'000, .flash = true}),
             Ticked(AtMs(5'500), {.shown = 10'000, .next = 500, .completed = 5'500, .total = 15'000, .flash = true}),
             Ticked(AtMs(5'501), {.shown = 9'000, .next = 1'499, .completed = 5'501, .total = 15'000, .flash = true}),
             Ticked(AtMs(7'000), {.shown = 8'000, .next = 1'000, .completed = 7'000, .total = 15'000, .flash = true}),
         }},
        {"a tick held back into the last second",
         {
             Started(AtMs(0), 3'000, {.shown = 3'000, .next = 1'000, .completed = 0, .total = 3'000, .flash = true}),
             Ticked(AtMs(2'499), {.shown = 1'000, .next = 501, .completed = 2'499, .total = 3'000, .flash = true}),
             Ends(AtMs(3'000) + 1, 3'000),
         }},
        {"a start at 0:00:05 ends at the fifth tick",
         {
             Started(AtMs(0), 5'000, {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Ticked(AtMs(1'000), {.shown = 4'000, .next = 1'000, .completed = 1'000, .total = 5'000, .flash = true}),
             Ticked(AtMs(2'000), {.shown = 3'000, .next = 1'000, .completed = 2'000, .total = 5'000, .flash = true}),
             Ticked(AtMs(3'000), {.shown = 2'000, .next = 1'000, .completed = 3'000, .total = 5'000, .flash = true}),
             Ticked(AtMs(4'000), {.shown = 1'000, .next = 1'000, .completed = 4'000, .total = 5'000, .flash = true}),
             Ends(AtMs(5'000), 5'000),
         }},
        {"a start at 0:00:01 ends at the first tick",
         {
             Started(AtMs(0), 1'000, {.shown = 1'000, .next = 1'000, .completed = 0, .total = 1'000, .flash = true}),
             Ends(AtMs(1'000), 1'000),
         }},
        {"a fraction of a second in the picker counts whole seconds",
         {
             Started(AtMs(0), 2'700, {.shown = 2'000, .next = 1'000, .completed = 0, .total = 2'000, .flash = true}),
             Ends(AtMs(2'000), 2'000),
         }},
    };
    for (const auto& s : sequences)
        Play(s);
}

TEST(Countdown, AStartAtMidnightRunsAFullDay)
{
    const std::uint64_t day = kDayMs;
    const Sequence sequences[] = {
        {"0:00:00",
         {
             // a full day left shows midnight
             Started(AtMs(0), 0, {.shown = 0, .next = 1'000, .completed = 0, .total = day}),
             Ticked(AtMs(1'000), {.shown = 86'399'000, .next = 1'000, .completed = 1'000, .total = day}),
             Ticked(AtMs(1'000 + 3'600'000),
                    {.shown = 82'799'000, .next = 1'000, .completed = 3'601'000, .total = day}),
             Ticked(AtMs(kDayMs) - 1, {.shown = 1'000, .next = 1, .completed = day - 1, .total = day, .flash = true}),
             Ends(AtMs(kDayMs), day),
         }},
        {"less than a second shows 0:00:00 too",
         {
             Started(AtMs(0), 400, {.shown = 0, .next = 1'000, .completed = 0, .total = day}),
             Ticked(AtMs(1'000), {.shown = 86'399'000, .next = 1'000, .completed = 1'000, .total = day}),
             Ends(AtMs(kDayMs), day),
         }},
        {"the first half second still shows the full day",
         {
             Started(AtMs(0), 0, {.shown = 0, .next = 1'000, .completed = 0, .total = day}),
             Ticked(AtMs(499), {.shown = 0, .next = 501, .completed = 499, .total = day}),
             Ticked(AtMs(500), {.shown = 0, .next = 500, .completed = 500, .total = day}), // the half rounds up
             Ticked(AtMs(501), {.shown = 86'399'000, .next = 1'499, .completed = 501, .total = day}),
         }},
    };
    for (const auto& s : sequences)
        Play(s);
}

// From a suspend notice to the resume the countdown stands still, whether the
// clock stood still (sleep, hibernation) or ran on (a standby that keeps the
// system in its working state).
TEST(Countdown, ItStandsStillFromASuspendToTheResumeWhateverTheClockDid)
{
    constexpr std::int64_t kHour = 3'600'000;
    const Sequence sequences[] = {
        {"the clock ran on through the sleep",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Ticked(AtMs(10'000), {.shown = 50'000, .next = 1'000, .completed = 10'000, .total = 60'000}),
             Suspended(AtMs(10'400), {.shown = 50'000, .next = 600, .completed = 10'400, .total = 60'000}),
             // a tick on the way to sleep
             Ticked(AtMs(10'400 + kHour), {.shown = 50'000, .next = 600, .completed = 10'400, .total = 60'000}),
             Resumed(AtMs(10'400 + kHour), {.shown = 50'000, .next = 600, .completed = 10'400, .total = 60'000}),
             Ticked(AtMs(11'000 + kHour), {.shown = 49'000, .next = 1'000, .completed = 11'000, .total = 60'000}),
             Ends(AtMs(60'000 + kHour), 60'000),
         }},
        {"the clock stood still",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Suspended(AtMs(10'400), {.shown = 50'000, .next = 600, .completed = 10'400, .total = 60'000}),
             Resumed(AtMs(10'400), {.shown = 50'000, .next = 600, .completed = 10'400, .total = 60'000}),
             Ends(AtMs(60'000), 60'000),
         }},
        {"a resume without a suspend only looks at the clock",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Resumed(AtMs(20'000), {.shown = 40'000, .next = 1'000, .completed = 20'000, .total = 60'000}),
             Ends(AtMs(60'000), 60'000),
         }},
        {"a second suspend notice keeps the first, a second resume only looks at the clock",
         {
             Started(AtMs(0), 30'000, {.shown = 30'000, .next = 1'000, .completed = 0, .total = 30'000}),
             Suspended(AtMs(5'000), {.shown = 25'000, .next = 1'000, .completed = 5'000, .total = 30'000}),
             Suspended(AtMs(9'000), {.shown = 25'000, .next = 1'000, .completed = 5'000, .total = 30'000}),
             Resumed(AtMs(kHour), {.shown = 25'000, .next = 1'000, .completed = 5'000, .total = 30'000}),
             Resumed(AtMs(kHour + 1'000), {.shown = 24'000, .next = 1'000, .completed = 6'000, .total = 30'000}),
             Ends(AtMs(kHour + 25'000), 30'000),
         }},
        {"a suspend after the deadline had passed: the end comes right after the notice, before the sleep",
         {
             Started(AtMs(0), 5'000, {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             SuspendDue(AtMs(5'200), 5'000),
             Ends(AtMs(5'200), 5'000),
             ResumeQuiet(AtMs(kHour)),
             Quiet(AtMs(kHour + 1'000)),
         }},
        {"an edit while asleep counts from the sleep",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Suspended(AtMs(10'000), {.shown = 50'000, .next = 1'000, .completed = 10'000, .total = 60'000}),
             Edited(AtMs(20'000), 30'000, {.shown = 30'000, .next = 1'000, .completed = 0, .total = 30'000}),
             Resumed(AtMs(kHour), {.shown = 30'000, .next = 1'000, .completed = 0, .total = 30'000}),
             Ends(AtMs(kHour + 30'000), 30'000),
         }},
        {"stopped while asleep, the next countdown runs on the clock",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Suspended(AtMs(10'000), {.shown = 50'000, .next = 1'000, .completed = 10'000, .total = 60'000}),
             Stopped(AtMs(10'000)),
             Started(AtMs(kHour), 5'000,
                     {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Ends(AtMs(kHour + 5'000), 5'000),
         }},
        {"a suspend or a resume with no countdown running does nothing",
         {
             {Op::Suspend, AtMs(0), 0, Then::Nothing, 0, 0, 0, 0, false},
             ResumeQuiet(AtMs(kHour)),
             Started(AtMs(kHour), 5'000,
                     {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Ends(AtMs(kHour + 5'000), 5'000),
         }},
    };
    for (const auto& s : sequences)
        Play(s);
}

TEST(Countdown, AnEditSetsANewDeadlineButTheEchoOfTheShownTimeIsNoEdit)
{
    const std::uint64_t day = kDayMs;
    const Sequence sequences[] = {
        {"an edit counts on from the edited time",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Ticked(AtMs(1'000), {.shown = 59'000, .next = 1'000, .completed = 1'000, .total = 60'000}),
             Edited(AtMs(2'300), 10'000,
                    {.shown = 10'000, .next = 1'000, .completed = 0, .total = 10'000, .flash = true}),
             Ticked(AtMs(3'300), {.shown = 9'000, .next = 1'000, .completed = 1'000, .total = 10'000, .flash = true}),
             Ticked(AtMs(12'300) - 1, {.shown = 1'000, .next = 1, .completed = 9'999, .total = 10'000, .flash = true}),
             Ends(AtMs(12'300), 10'000),
         }},
        {"the picker telling of the time just shown changes nothing",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Ticked(AtMs(3'000), {.shown = 57'000, .next = 1'000, .completed = 3'000, .total = 60'000}),
             EditEchoed(AtMs(3'400), 57'000),
             EditEchoed(AtMs(3'900), 57'000),
             Ticked(AtMs(3'900), {.shown = 56'000, .next = 1'100, .completed = 3'900, .total = 60'000}),
             EditEchoed(AtMs(4'100), 56'000),
             Ticked(AtMs(59'000), {.shown = 1'000, .next = 1'000, .completed = 59'000, .total = 60'000, .flash = true}),
             Ends(AtMs(60'000), 60'000),
         }},
        {"the echo of the start's own time is no edit either",
         {
             Started(AtMs(0), 30'000, {.shown = 30'000, .next = 1'000, .completed = 0, .total = 30'000}),
             EditEchoed(AtMs(200), 30'000),
             Ticked(AtMs(200), {.shown = 30'000, .next = 800, .completed = 200, .total = 30'000}),
             Ends(AtMs(30'000), 30'000),
         }},
        {"a time shown before, but not last, is an edit",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Ticked(AtMs(1'000), {.shown = 59'000, .next = 1'000, .completed = 1'000, .total = 60'000}),
             Ticked(AtMs(2'000), {.shown = 58'000, .next = 1'000, .completed = 2'000, .total = 60'000}),
             Edited(AtMs(2'500), 59'000, {.shown = 59'000, .next = 1'000, .completed = 0, .total = 59'000}),
             Ticked(AtMs(60'000), {.shown = 2'000, .next = 500, .completed = 57'500, .total = 59'000, .flash = true}),
             Ticked(AtMs(61'500) - 1, {.shown = 1'000, .next = 1, .completed = 58'999, .total = 59'000, .flash = true}),
             Ends(AtMs(61'500), 59'000),
         }},
        {"an edit to 0:00:01 ends at the next tick",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Ticked(AtMs(1'000), {.shown = 59'000, .next = 1'000, .completed = 1'000, .total = 60'000}),
             Edited(AtMs(1'500), 1'000, {.shown = 1'000, .next = 1'000, .completed = 0, .total = 1'000, .flash = true}),
             Ends(AtMs(2'500), 1'000),
         }},
        {"an edit to 0:00:00 runs a full day from then",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Edited(AtMs(5'000), 0, {.shown = 0, .next = 1'000, .completed = 0, .total = day}),
             Ticked(AtMs(6'000), {.shown = 86'399'000, .next = 1'000, .completed = 1'000, .total = day}),
             // the old deadline is gone
             Ticked(AtMs(60'000), {.shown = 86'345'000, .next = 1'000, .completed = 55'000, .total = day}),
             Ends(AtMs(5'000 + kDayMs), day),
         }},
        {"an edit with a fraction counts its whole seconds",
         {
             Started(AtMs(0), 60'000, {.shown = 60'000, .next = 1'000, .completed = 0, .total = 60'000}),
             Edited(AtMs(2'000), 7'250, {.shown = 7'000, .next = 1'000, .completed = 0, .total = 7'000, .flash = true}),
             Ends(AtMs(9'000), 7'000),
         }},
        {"an edit after the end starts nothing",
         {
             Started(AtMs(0), 2'000, {.shown = 2'000, .next = 1'000, .completed = 0, .total = 2'000, .flash = true}),
             Ends(AtMs(2'000), 2'000),
             EditIgnored(AtMs(2'500), 10'000),
             Quiet(AtMs(3'000)),
             Quiet(AtMs(20'000)),
         }},
        {"an edit before any start starts nothing",
         {
             EditIgnored(AtMs(0), 10'000),
             Quiet(AtMs(10'000)),
             Quiet(AtMs(20'000)),
         }},
        {"an edit after a stop starts nothing, and a start later uses its own time",
         {
             Started(AtMs(0), 10'000, {.shown = 10'000, .next = 1'000, .completed = 0, .total = 10'000, .flash = true}),
             Stopped(AtMs(1'000)),
             EditIgnored(AtMs(1'500), 3'000),
             Quiet(AtMs(10'000)),
             Started(AtMs(20'000), 5'000,
                     {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Ends(AtMs(25'000), 5'000),
         }},
    };
    for (const auto& s : sequences)
        Play(s);
}

// A minute before the end the countdown asks once for the warning: not for a
// span of a minute or less, not asleep (after the resume instead), again
// after an edit to more than a minute, never without a target to name.
TEST(Countdown, AsksForTheWarningOnceWhenAMinuteIsLeft)
{
    enum class Do { Start, StartWithNothing, Edit, Tick, Suspend, Resume, Gone };
    struct Move {
        Do what;
        std::int64_t atMs;
        bool warns;
        TimeOfDayMs time = 0; // Start and Edit: the picker's time
    };
    struct Case {
        const char* what;
        std::vector<Move> moves;
    };
    constexpr std::int64_t kHour = 3'600'000;
    const Case cases[] = {
        {"30 s", {{Do::Start, 0, false, 30'000}, {Do::Tick, 1'000, false}, {Do::Tick, 29'000, false}}},
        {"60 s", {{Do::Start, 0, false, 60'000}, {Do::Tick, 1'000, false}, {Do::Tick, 59'000, false}}},
        {"61 s",
         {{Do::Start, 0, false, 61'000},
          {Do::Tick, 999, false},
          {Do::Tick, 1'000, true},
          {Do::Tick, 2'000, false},
          {Do::Tick, 60'000, false}}},
        {"2 h",
         {{Do::Start, 0, false, 2 * kHour},
          {Do::Tick, 2 * kHour - 60'001, false},
          {Do::Tick, 2 * kHour - 60'000, true},
          {Do::Tick, 2 * kHour - 59'000, false},
          {Do::Tick, 2 * kHour - 1'000, false}}},
        {"ticks merged across the mark",
         {{Do::Start, 0, false, 2 * kHour},
          {Do::Tick, 2 * kHour - 45'500, true},
          {Do::Tick, 2 * kHour - 45'000, false}}},
        {"a full day, from 0:00:00", {{Do::Start, 0, false, 0}, {Do::Tick, 24 * kHour - 60'000, true}}},
        {"edited down across the mark: whoever edits knows",
         {{Do::Start, 0, false, 300'000},
          {Do::Tick, 1'000, false},
          {Do::Edit, 2'000, false, 30'000},
          {Do::Tick, 3'000, false},
          {Do::Tick, 31'000, false}}},
        {"edited up across the mark: armed again",
         {{Do::Start, 0, false, 61'000},
          {Do::Tick, 1'000, true},
          {Do::Edit, 2'000, false, 120'000},
          {Do::Tick, 61'000, false},
          {Do::Tick, 62'000, true},
          {Do::Tick, 63'000, false}}},
        {"edited up to a minute only: not again",
         {{Do::Start, 0, false, 120'000},
          {Do::Tick, 60'000, true},
          {Do::Tick, 70'000, false},
          {Do::Edit, 71'000, false, 60'000},
          {Do::Tick, 72'000, false}}},
        {"a sleep across the mark, the clock running on: after the resume",
         {{Do::Start, 0, false, 120'000},
          {Do::Suspend, 55'000, false},
          {Do::Tick, kHour, false},
          {Do::Resume, kHour, false},
          {Do::Tick, kHour + 5'000, true},
          {Do::Tick, kHour + 6'000, false}}},
        {"the suspend notice after the mark, before its tick: at the resume",
         {{Do::Start, 0, false, 120'000},
          {Do::Suspend, 60'500, false},
          {Do::Tick, kHour, false},
          {Do::Resume, kHour, true},
          {Do::Tick, kHour + 1'000, false}}},
        {"the target gone", {{Do::Start, 0, false, 120'000}, {Do::Gone, 1'000, false}, {Do::Tick, 60'000, false}}},
        {"nothing chosen", {{Do::StartWithNothing, 0, false, 120'000}, {Do::Tick, 60'000, false}}},
    };
    const ProgramEntry report = Entry(L"Report", 7, 70);
    for (const Case& c : cases) {
        Countdown countdown;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            const Move& m = c.moves[i];
            SCOPED_TRACE(testing::Message() << c.what << ", move " << i);
            std::optional<Answer> got;
            switch (m.what) {
            case Do::Start:
                got = countdown.Start(m.time, report, AtMs(m.atMs));
                break;
            case Do::StartWithNothing:
                got = countdown.Start(m.time, std::nullopt, AtMs(m.atMs));
                break;
            case Do::Edit:
                got = countdown.Edit(m.time, AtMs(m.atMs));
                break;
            case Do::Tick:
                got = countdown.Tick(AtMs(m.atMs));
                break;
            case Do::Suspend:
                got = countdown.Suspend(AtMs(m.atMs));
                break;
            case Do::Resume:
                got = countdown.Resume(AtMs(m.atMs));
                break;
            case Do::Gone:
                EXPECT_EQ(-1, countdown.Rebuilt({}));
                continue;
            }
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(State::Running, got->state);
            EXPECT_EQ(m.warns, got->warn);
        }
    }
}

TEST(Countdown, StartPressedAgainKeepsTheFirstDeadlineAndAStopEndsNothing)
{
    const Sequence sequences[] = {
        {"start pressed again during the countdown",
         {
             Started(AtMs(0), 10'000, {.shown = 10'000, .next = 1'000, .completed = 0, .total = 10'000, .flash = true}),
             Ticked(AtMs(1'000), {.shown = 9'000, .next = 1'000, .completed = 1'000, .total = 10'000, .flash = true}),
             Started(AtMs(4'200), 30'000,
                     {.shown = 6'000, .next = 800, .completed = 4'200, .total = 10'000, .flash = true}),
             Ends(AtMs(10'000), 10'000),
         }},
        {"start pressed at the deadline before the tick got there answers the end",
         {
             Started(AtMs(0), 10'000, {.shown = 10'000, .next = 1'000, .completed = 0, .total = 10'000, .flash = true}),
             StartedAndOver(AtMs(10'000), 30'000, 10'000),
             Quiet(AtMs(11'000)),
         }},
        {"a start after the end counts anew",
         {
             Started(AtMs(0), 2'000, {.shown = 2'000, .next = 1'000, .completed = 0, .total = 2'000, .flash = true}),
             Ends(AtMs(2'000), 2'000),
             Started(AtMs(12'000), 3'000,
                     {.shown = 3'000, .next = 1'000, .completed = 0, .total = 3'000, .flash = true}),
             Ticked(AtMs(13'000), {.shown = 2'000, .next = 1'000, .completed = 1'000, .total = 3'000, .flash = true}),
             Ends(AtMs(15'000), 3'000),
         }},
        {"a stop leaves nothing due, however late",
         {
             Started(AtMs(0), 5'000, {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Stopped(AtMs(1'000)),
             Quiet(AtMs(5'000)),
             Quiet(AtMs(60'000)),
         }},
        {"a start after a stop takes the new time",
         {
             Started(AtMs(0), 5'000, {.shown = 5'000, .next = 1'000, .completed = 0, .total = 5'000, .flash = true}),
             Stopped(AtMs(1'000)),
             Started(AtMs(2'000), 20'000, {.shown = 20'000, .next = 1'000, .completed = 0, .total = 20'000}),
             Ticked(AtMs(7'000), {.shown = 15'000, .next = 1'000, .completed = 5'000, .total = 20'000}),
             Ends(AtMs(22'000), 20'000),
         }},
    };
    for (const auto& s : sequences)
        Play(s);
}

// The end falls between two ticks: a look at the clock after some other
// message finds it, once.
TEST(Countdown, AnEndBetweenTicksIsAnsweredOnce)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    const ClockTicks deadline = AtMs(5'000);
    struct Case {
        const char* what;
        ClockTicks look;
    } cases[] = {
        {"exactly at the deadline", deadline},
        {"a clock tick after", deadline + 1},
        {"3 ms after", deadline + 3 * kTicksPerMs},
        {"after a long sleep", AtMs(3'600'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Countdown countdown;
        countdown.Start(5'000, report, AtMs(0));
        EXPECT_EQ(1'000u, countdown.Tick(AtMs(4'000)).nextTickMs);
        EXPECT_FALSE(countdown.Due(AtMs(4'000)));
        EXPECT_FALSE(countdown.Due(deadline - 1));
        EXPECT_TRUE(countdown.Due(deadline));
        EXPECT_TRUE(countdown.Due(c.look));

        const Answer end = countdown.Tick(c.look);
        EXPECT_EQ(State::EndProgram, end.state);
        EXPECT_EQ(Key(report), Key(end.target));
        EXPECT_FALSE(countdown.Running());

        // Whatever the window does with the end, later messages don't run it again.
        for (const ClockTicks later : {c.look, c.look + 1, c.look + 1'000 * kTicksPerMs, AtMs(90'000'000)}) {
            EXPECT_FALSE(countdown.Due(later));
            ExpectSameAnswer(Answer{}, countdown.Tick(later));
            EXPECT_FALSE(countdown.Edit(7'000, later).has_value());
        }
        EXPECT_FALSE(countdown.Running());
    }
}

// ---------------------------------------------------------------------------
// The target: which entry a rebuild selects and what the end names.

State EndFor(const std::optional<ProgramEntry>& target, bool gone)
{
    if (target)
        return State::EndProgram;
    return gone ? State::ProgramGone : State::NothingChosen;
}

TEST(Countdown, ARebuildSelectsTheChosenProgramWhereverItMovedOrNoneIfGone)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    const ProgramEntry plain = Entry(L"Plain", 9, std::nullopt);
    const ProgramList after = {
        Entry(L"New window", 77, 5), Entry(L"Report", 40, 901), // the id went to a newer process
        Entry(L"Report", 41, 900),                              // same title, another process
        Entry(L"Toolbox", 40, 900),                             // another window of the chosen process
        Entry(L"Report", 40, 900),   Entry(L"Report", 40, 900), // the first of two alike wins
    };
    const ProgramList others = {Entry(L"Mail", 12, 3), Entry(L"Notes", 13, 4)};
    struct Case {
        const char* what;
        std::optional<ProgramEntry> chosen;
        ProgramList list;
        int selected;
        std::optional<ProgramEntry> target; // afterwards
        bool gone;
        bool firstPick = false; // made for the user only while no countdown runs
    } cases[] = {
        {"same title and process instance", report, after, 4, report, false},
        {"the title is gone: the process's first entry", report, {after.begin(), after.begin() + 4}, 3, report, false},
        {"the process is gone", report, {after.begin(), after.begin() + 3}, -1, std::nullopt, true},
        {"its id now belongs to another program",
         report,
         {Entry(L"Report", 40, 901), Entry(L"Toolbox", 40, 901)},
         -1,
         std::nullopt,
         true},
        {"an empty list", report, {}, -1, std::nullopt, true},
        {"nothing chosen before: the first entry", std::nullopt, after, 0, after[0], false, true},
        {"nothing chosen and an empty list", std::nullopt, {}, -1, std::nullopt, false},
        // Without a creation time from the list the id alone decides, as it does at the end.
        {"creation time unknown before, known now", plain, {Entry(L"Plain", 9, 1)}, 0, plain, false},
        {"creation time unknown both times", plain, {Entry(L"Other", 9, 1), plain}, 1, plain, false},
        {"creation time unknown before, another id now",
         plain,
         {Entry(L"Plain", 8, std::nullopt)},
         -1,
         std::nullopt,
         true},
        {"creation time known before, unknown now: not confirmed",
         report,
         {Entry(L"Report", 40, std::nullopt)},
         -1,
         std::nullopt,
         true},
        // Not the first entry when the chosen one is further down.
        {"the chosen program second", report, {others[0], report, others[1]}, 1, report, false},
        {"the chosen program last", report, {others[0], others[1], report}, 2, report, false},
        {"another window of it last", report, {others[0], others[1], Entry(L"Toolbox", 40, 900)}, 2, report, false},
        {"the title is gone: the first of its other windows",
         report,
         {others[0], Entry(L"Toolbox", 40, 900), Entry(L"Palette", 40, 900)},
         1,
         report,
         false},
    };
    for (const auto& c : cases) {
        for (const bool counting : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (counting ? ", during a countdown" : ""));
            const bool picked = c.firstPick && !counting;
            const int selected = c.firstPick && counting ? -1 : c.selected;
            const std::optional<ProgramEntry> target = c.firstPick && !picked ? std::nullopt : c.target;
            Countdown countdown;
            if (counting)
                countdown.Start(60'000, c.chosen, AtMs(0));
            else if (c.chosen)
                countdown.Choose(*c.chosen);

            EXPECT_EQ(selected, countdown.Rebuilt(c.list));
            EXPECT_EQ(Key(target), Key(countdown.Target()));
            EXPECT_EQ(EndFor(target, c.gone), EndOf(countdown).state);
            // The next refresh of the same list keeps the selection, even a gone one.
            EXPECT_EQ(selected, countdown.Rebuilt(c.list));
            EXPECT_EQ(EndFor(target, c.gone), EndOf(countdown).state);

            if (counting) {
                // The rebuild left the countdown alone; the end names what is left.
                const Answer halfway = countdown.Tick(AtMs(30'000));
                EXPECT_EQ(State::Running, halfway.state);
                EXPECT_EQ(30'000, halfway.shown);
                const Answer end = countdown.Tick(AtMs(60'000));
                EXPECT_EQ(EndFor(target, c.gone), end.state);
                EXPECT_EQ(Key(target), Key(end.target));
            }
        }
    }
}

// A refresh during a countdown once moved the selection to the first entry,
// and the end then ended that program, which nobody chose.
TEST(Countdown, ARefreshDuringACountdownKeepsTheChosenProgramSelected)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    const ProgramEntry mail = Entry(L"Mail", 12, 3);
    const ProgramEntry notes = Entry(L"Notes", 13, 4);
    Countdown countdown;
    ASSERT_EQ(0, countdown.Rebuilt({report, mail}));
    countdown.Start(10'000, report, AtMs(0));
    EXPECT_EQ(2, countdown.Rebuilt({mail, notes, report})); // new windows came on top
    countdown.Tick(AtMs(3'000));
    EXPECT_EQ(1, countdown.Rebuilt({notes, report, mail}));
    EXPECT_EQ(2, countdown.Rebuilt({notes, mail, Entry(L"Toolbox", 40, 900)})); // its other window
    const Answer end = countdown.Tick(AtMs(10'000));
    EXPECT_EQ(State::EndProgram, end.state);
    EXPECT_EQ(Key(report), Key(end.target));
}

TEST(Countdown, AGoneProgramStaysUnselectedUntilTheUserChooses)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    const ProgramEntry mail = Entry(L"Mail", 12, 3);
    const ProgramEntry notes = Entry(L"Notes", 13, 4);
    Countdown countdown;
    ASSERT_EQ(0, countdown.Rebuilt({report, mail}));
    countdown.Start(10'000, report, AtMs(0));

    EXPECT_EQ(-1, countdown.Rebuilt({mail, notes})); // Report exited
    EXPECT_EQ(nullptr, countdown.Target());
    EXPECT_EQ(State::ProgramGone, EndOf(countdown).state);
    const Answer going = countdown.Tick(AtMs(5'000));
    EXPECT_EQ(State::Running, going.state);
    EXPECT_EQ(5'000, going.shown);

    // Never the first entry: nobody chose that one.
    EXPECT_EQ(-1, countdown.Rebuilt({mail, notes}));
    EXPECT_EQ(-1, countdown.Rebuilt({Entry(L"Report", 40, 901), mail}));
    EXPECT_EQ(-1, countdown.Rebuilt({}));
    EXPECT_EQ(-1, countdown.Rebuilt({notes}));
    EXPECT_EQ(State::ProgramGone, EndOf(countdown).state);

    const Answer end = countdown.Tick(AtMs(10'000));
    EXPECT_EQ(State::ProgramGone, end.state);
    EXPECT_FALSE(end.target.has_value());

    EXPECT_EQ(-1, countdown.Rebuilt({mail, notes}));
    countdown.Choose(mail);
    EXPECT_EQ(State::EndProgram, EndOf(countdown).state);
    EXPECT_EQ(1, countdown.Rebuilt({notes, mail}));
    EXPECT_EQ(Key(mail), Key(countdown.Target()));
}

TEST(Countdown, TheEndNamesTheLastChoiceOrWhyThereIsNone)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    const ProgramEntry mail = Entry(L"Mail", 12, 3);
    const ProgramEntry notes = Entry(L"Notes", 13, 4);
    using Steps = std::function<void(Countdown&)>;
    struct Case {
        const char* what;
        Steps steps; // all before the deadline, 5 s after AtMs(0)
        State end;
        std::optional<ProgramEntry> target;
    } cases[] = {
        {"the entry selected at the start", [&](Countdown& c) { c.Start(5'000, report, AtMs(0)); }, State::EndProgram,
         report},
        {"the first fill's entry, nothing selected at the start",
         [&](Countdown& c) {
             c.Rebuilt({mail, report});
             c.Start(5'000, std::nullopt, AtMs(0));
         },
         State::EndProgram, mail},
        {"an entry picked during the countdown",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Choose(mail);
         },
         State::EndProgram, mail},
        {"start pressed again with another entry selected",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Start(30'000, notes, AtMs(1'000));
         },
         State::EndProgram, notes},
        {"start pressed again with nothing selected",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Start(30'000, std::nullopt, AtMs(1'000));
         },
         State::EndProgram, report},
        {"the chosen window renamed: its program is still the one",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Rebuilt({mail, Entry(L"Report (saved)", 40, 900)});
         },
         State::EndProgram, report},
        {"the chosen program exited",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Rebuilt({mail, notes});
         },
         State::ProgramGone, std::nullopt},
        {"its id went to another program",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Rebuilt({Entry(L"Report", 40, 901), mail});
         },
         State::ProgramGone, std::nullopt},
        {"gone, then refreshed again",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Rebuilt({mail});
             c.Rebuilt({mail, notes});
         },
         State::ProgramGone, std::nullopt},
        {"gone, then another entry picked",
         [&](Countdown& c) {
             c.Start(5'000, report, AtMs(0));
             c.Rebuilt({mail});
             c.Choose(mail);
         },
         State::EndProgram, mail},
        {"an empty list, nothing chosen",
         [&](Countdown& c) {
             c.Rebuilt({});
             c.Start(5'000, std::nullopt, AtMs(0));
         },
         State::NothingChosen, std::nullopt},
        {"never a list, nothing chosen", [&](Countdown& c) { c.Start(5'000, std::nullopt, AtMs(0)); },
         State::NothingChosen, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Countdown countdown;
        c.steps(countdown);
        ASSERT_TRUE(countdown.Running());
        EXPECT_FALSE(countdown.Due(AtMs(5'000) - 1));
        const Answer end = countdown.Tick(AtMs(5'000));
        EXPECT_EQ(c.end, end.state);
        EXPECT_EQ(0, end.shown);
        EXPECT_EQ(0u, end.nextTickMs);
        EXPECT_EQ(Key(c.target), Key(end.target));
    }
}

// ---------------------------------------------------------------------------
// A random walk through everything the window and the system can do, checked
// after every step against a plain model of what should happen: the time left
// is the span, less the time the machine was awake since, changed by edits.

struct Process {
    std::uint32_t id;
    std::optional<std::uint64_t> created;
    std::vector<std::wstring> titles; // its titled windows
};

// What the user and the system did, and what the countdown should make of it.
struct Model {
    // The system.
    std::vector<Process> processes;
    std::uint64_t nextCreated = 1'000;
    ClockTicks now = kStart;

    // The window.
    ProgramList listed; // the list as last rebuilt
    int selected = -1;
    std::uint32_t lastNextTickMs = 0;

    // The countdown.
    bool running = false;
    bool asleep = false; // between a suspend and the resume
    ClockTicks left = 0; // while running; 0: the end is due
    std::int64_t spanMs = 0;
    std::optional<TimeOfDayMs> lastShown; // what the picker was last told to show
    bool warnArmed = false;               // set from a span of more than a minute
    std::optional<ProgramEntry> choice;   // the entry the user chose last, or the first fill's
    bool choiceGone = false;              // ...and it left the list since
};

class Walk {
public:
    explicit Walk(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t Below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }
    bool Percent(int p) { return Below(100) < static_cast<std::uint64_t>(p); }

    // A time the user may set in the picker.
    TimeOfDayMs AnyTime()
    {
        const auto r = Below(100);
        if (r < 55)
            return static_cast<TimeOfDayMs>(1 + Below(40)) * 1'000;
        if (r < 70)
            return static_cast<TimeOfDayMs>(1 + Below(300)) * 1'000 + static_cast<TimeOfDayMs>(Below(1'000));
        if (r < 75)
            return 0;
        if (r < 78)
            return static_cast<TimeOfDayMs>(Below(1'000));
        if (r < 82)
            return kDayMs - static_cast<TimeOfDayMs>(1 + Below(5)) * 1'000;
        return static_cast<TimeOfDayMs>(Below(kDayMs));
    }

    ClockTicks AnyAdvance()
    {
        const auto r = Below(100);
        if (r < 20)
            return 1 + Below(2 * kTicksPerMs); // a hair
        if (r < 45)
            return (1 + Below(999)) * kTicksPerMs;
        if (r < 75)
            return (950 + Below(150)) * kTicksPerMs; // about a tick
        if (r < 95)
            return (2'000 + Below(18'000)) * kTicksPerMs; // ticks merged
        return (60'000 + Below(1'800'000)) * kTicksPerMs; // a sleep
    }

    std::wstring AnyTitle()
    {
        static const wchar_t* const titles[] = {L"Report", L"Toolbox", L"Mail", L"Notes", L"Report - Copy"};
        return titles[Below(std::size(titles))];
    }

    std::optional<std::uint64_t> NewCreationTime(Model& m)
    {
        if (Percent(15))
            return std::nullopt; // could not be read
        return m.nextCreated++;
    }

    void NewProcess(Model& m, std::uint32_t id)
    {
        Process p{id, NewCreationTime(m), {}};
        for (auto n = 1 + Below(2); n > 0; --n)
            p.titles.push_back(AnyTitle());
        m.processes.push_back(p);
    }

    // Every titled window, in an order that changes from one rebuild to the next.
    ProgramList Snapshot(const Model& m)
    {
        ProgramList list;
        for (const Process& p : m.processes)
            for (const std::wstring& title : p.titles)
                list.push_back(Entry(title, p.id, p.created));
        std::shuffle(list.begin(), list.end(), rng_);
        return list;
    }

private:
    std::mt19937_64 rng_;
};

// Time passes; a running countdown counts it down while the machine is awake.
void Pass(Model& m, ClockTicks d)
{
    m.now += d;
    if (m.running && !m.asleep)
        m.left -= std::min(d, m.left);
}

// What the countdown should answer when it looks at the clock.
Answer ModelLook(Model& m)
{
    Answer want;
    if (!m.running)
        return want;
    if (m.left == 0) {
        m.running = false;
        m.asleep = false;
        m.lastShown = 0;
        want.progress = {static_cast<std::uint64_t>(m.spanMs), static_cast<std::uint64_t>(m.spanMs)};
        want.state = EndFor(m.choice, m.choiceGone);
        want.target = m.choice;
        return want;
    }
    const ClockTicks leftTicks = m.left;
    const auto leftMs = static_cast<std::int64_t>(leftTicks / kTicksPerMs + (leftTicks % kTicksPerMs != 0));
    std::int64_t seconds = leftMs / 1'000;
    if (leftMs % 1'000 >= 500)
        ++seconds;
    if (seconds == 0)
        seconds = 1; // a second still shows until the very end
    want.state = State::Running;
    want.shown = seconds == 86'400 ? 0 : seconds * 1'000;
    want.nextTickMs = static_cast<std::uint32_t>(leftMs - (seconds - 1) * 1'000);
    want.progress = {static_cast<std::uint64_t>(m.spanMs - leftMs), static_cast<std::uint64_t>(m.spanMs)};
    want.flash = leftMs <= 10'000;
    if (m.warnArmed && leftMs <= 60'000 && !m.asleep) {
        m.warnArmed = false;
        want.warn = m.choice.has_value();
    }
    m.lastShown = want.shown;
    return want;
}

// The picker's whole seconds from now on; 0:00:00 is a full day.
void ModelSetSpan(Model& m, TimeOfDayMs pickerTime)
{
    const std::int64_t wholeSeconds = pickerTime / 1'000 * 1'000;
    m.spanMs = wholeSeconds == 0 ? kDayMs : wholeSeconds;
    m.left = static_cast<ClockTicks>(m.spanMs) * kTicksPerMs;
    m.warnArmed = m.spanMs > 60'000;
}

int ModelRebuild(Model& m, const ProgramList& list)
{
    m.listed = list;
    if (!m.choice) {
        // Only a fill before any choice, with no countdown running, chooses for the user.
        const bool firstFill = !m.choiceGone && !m.running && !list.empty();
        if (firstFill)
            m.choice = list[0];
        return firstFill ? 0 : -1;
    }
    int sameTitle = -1, sameProgram = -1;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (!core::SameProcess(m.choice->process, list[i].process))
            continue;
        sameProgram = i;
        if (list[i].title == m.choice->title)
            sameTitle = i;
    }
    if (sameTitle >= 0)
        return sameTitle;
    if (sameProgram < 0) {
        m.choice.reset();
        m.choiceGone = true;
    }
    return sameProgram;
}

struct Tally {
    std::map<State, int> ends;
    int edits = 0, echoes = 0, goneSelections = 0, movedSelections = 0, offSecondTicks = 0, resumes = 0, warnings = 0;
};

std::uint64_t WalkSeed()
{
    if (const char* fixed = std::getenv("HALVETOR_SEED"))
        return std::strtoull(fixed, nullptr, 0);
    return std::random_device{}() * 0x100000001ull ^ std::random_device{}();
}

TEST(Countdown, RandomWalkAgreesWithAPlainModel)
{
    constexpr int kRounds = 40;
    constexpr int kSteps = 2'500;
    const std::uint64_t seed = WalkSeed();
    std::printf("countdown random walk: seed %llu (HALVETOR_SEED=%llu replays it)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with HALVETOR_SEED=" << seed << ")");

    Walk walk(seed);
    Tally tally;
    for (int round = 0; round < kRounds; ++round) {
        Model m;
        Countdown c;
        for (auto n = walk.Below(4); n > 0; --n)
            walk.NewProcess(m, static_cast<std::uint32_t>(1 + m.processes.size()));

        for (int step = 0; step < kSteps; ++step) {
            std::string what;
            const auto op = walk.Below(106);
            std::optional<Answer> got, want;
            std::optional<int> gotIndex, wantIndex;

            if (op < 7) {
                // The picker shows the count while one runs; otherwise whatever was set.
                const TimeOfDayMs t = m.running && m.lastShown && walk.Percent(60) ? *m.lastShown : walk.AnyTime();
                std::optional<ProgramEntry> selected;
                if (m.selected >= 0)
                    selected = m.listed[m.selected];
                what = "start " + std::to_string(t) + (selected ? " with an entry" : " with nothing selected");
                got = c.Start(t, selected, m.now);
                if (selected) {
                    m.choice = selected;
                    m.choiceGone = false;
                }
                if (!m.running) {
                    m.running = true;
                    ModelSetSpan(m, t);
                }
                want = ModelLook(m);
            } else if (op < 15) {
                const bool echo = m.lastShown && walk.Percent(35);
                const TimeOfDayMs t = echo ? *m.lastShown : walk.AnyTime();
                what = "edit " + std::to_string(t);
                got = c.Edit(t, m.now);
                if (m.running && t != m.lastShown) {
                    // An edit after the time has run out comes too late: the end is due.
                    if (m.left > 0)
                        ModelSetSpan(m, t);
                    ++tally.edits;
                    want = ModelLook(m);
                } else {
                    // Nothing to apply; the count goes on untouched.
                    tally.echoes += m.running;
                    EXPECT_FALSE(got.has_value()) << "round " << round << ", step " << step << ": " << what;
                    got.reset();
                }
            } else if (op < 21) {
                if (m.listed.empty())
                    continue;
                const int i = static_cast<int>(walk.Below(m.listed.size()));
                what = "choose entry " + std::to_string(i);
                c.Choose(m.listed[i]);
                m.choice = m.listed[i];
                m.choiceGone = false;
                m.selected = i;
            } else if (op < 31) {
                const ProgramList list = walk.Snapshot(m);
                what = "rebuild with " + std::to_string(list.size()) + " entries";
                gotIndex = c.Rebuilt(list);
                wantIndex = ModelRebuild(m, list);
                m.selected = *wantIndex;
                tally.goneSelections += *wantIndex < 0 && m.choiceGone;
                tally.movedSelections += *wantIndex > 0;
            } else if (op < 50) {
                const ClockTicks d = walk.AnyAdvance();
                what = "clock +" + std::to_string(d) + " ticks";
                Pass(m, d);
            } else if (op < 53) {
                if (!m.running || m.left == 0)
                    continue;
                const bool onIt = walk.Percent(50);
                what = onIt ? "clock on by the time left" : "clock on by a hair less than the time left";
                Pass(m, onIt ? m.left : m.left - 1);
            } else if (op < 80) {
                if (walk.Percent(50) && m.lastNextTickMs > 0) {
                    // The timer, a little late or early.
                    const auto late = static_cast<std::int64_t>(walk.Below(80)) - 20;
                    const auto ms = std::max<std::int64_t>(0, m.lastNextTickMs + late);
                    Pass(m, static_cast<ClockTicks>(ms) * kTicksPerMs);
                    what = "timer tick after " + std::to_string(ms) + " ms";
                } else {
                    what = "tick";
                }
                const bool due = m.running && m.left == 0;
                EXPECT_EQ(due, c.Due(m.now)) << "round " << round << ", step " << step << ": " << what;
                got = c.Tick(m.now);
                want = ModelLook(m);
            } else if (op < 82) {
                what = "stop";
                c.Stop();
                m.running = false;
                m.asleep = false;
            } else if (op >= 100) {
                // The machine goes to sleep or wakes; the clock may or may not run meanwhile.
                if (op < 103) {
                    what = "suspend";
                    got = c.Suspend(m.now);
                    if (m.running && m.left > 0)
                        m.asleep = true;
                    if (m.running && m.left == 0) {
                        // Due: a look at once, after the notice, is the end.
                        Answer due;
                        due.state = State::Running;
                        due.nextTickMs = 1;
                        due.progress = {static_cast<std::uint64_t>(m.spanMs), static_cast<std::uint64_t>(m.spanMs)};
                        m.lastShown = 0;
                        ExpectSameAnswer(due, *got);
                        got = c.Tick(m.now);
                    }
                } else {
                    what = "resume";
                    got = c.Resume(m.now);
                    m.asleep = false;
                    ++tally.resumes;
                }
                want = ModelLook(m);
            } else {
                // The system: programs come and go, ids are reused, windows open.
                const auto kind = walk.Below(5);
                if (kind == 0 && !m.processes.empty()) {
                    what = "a program exits";
                    m.processes.erase(m.processes.begin() + static_cast<long>(walk.Below(m.processes.size())));
                } else if (kind == 1 && !m.processes.empty()) {
                    what = "a program exits and its id goes to a new one";
                    const auto i = walk.Below(m.processes.size());
                    const std::uint32_t id = m.processes[i].id;
                    m.processes.erase(m.processes.begin() + static_cast<long>(i));
                    walk.NewProcess(m, id);
                } else if (kind == 2) {
                    const auto id = static_cast<std::uint32_t>(1 + walk.Below(8));
                    if (std::any_of(m.processes.begin(), m.processes.end(),
                                    [&](const Process& p) { return p.id == id; }))
                        continue;
                    what = "a new program";
                    walk.NewProcess(m, id);
                } else if (kind == 3 && !m.processes.empty()) {
                    what = "a program opens another window";
                    m.processes[walk.Below(m.processes.size())].titles.push_back(walk.AnyTitle());
                } else if (kind == 4 && !m.processes.empty()) {
                    Process& p = m.processes[walk.Below(m.processes.size())];
                    if (p.titles.empty())
                        continue;
                    what = "a window closes";
                    p.titles.erase(p.titles.begin() + static_cast<long>(walk.Below(p.titles.size())));
                } else {
                    continue;
                }
            }

            SCOPED_TRACE(testing::Message() << "round " << round << ", step " << step << ": " << what);
            if (want) {
                if (!got) {
                    ADD_FAILURE() << "no answer";
                    return;
                }
                ExpectSameAnswer(*want, *got);
                if (want->Over())
                    ++tally.ends[want->state];
                tally.warnings += want->warn;
                m.lastNextTickMs = want->nextTickMs;
                if (op >= 53 && op < 80 && want->state == State::Running && want->nextTickMs < 1'000)
                    ++tally.offSecondTicks;
            }
            if (wantIndex) {
                EXPECT_EQ(*wantIndex, *gotIndex);
            }
            EXPECT_EQ(m.running, c.Running());
            EXPECT_EQ(Key(m.choice), Key(c.Target()));
            EXPECT_EQ(EndFor(m.choice, m.choiceGone), EndOf(c).state);
            EXPECT_EQ(m.running && m.left == 0, c.Due(m.now));
            if (m.running && !m.asleep && m.left > 0) {
                EXPECT_FALSE(c.Due(m.now + m.left - 1));
                EXPECT_TRUE(c.Due(m.now + m.left));
            }
            if (HasFailure())
                return;
        }
    }

    std::printf(
        "countdown random walk: %d rounds of %d steps; ends: %d program, %d gone, %d nothing chosen; "
        "%d edits, %d echoes, %d gone selections, %d selections below the first, %d ticks off the whole second, "
        "%d resumes, %d warnings\n",
        kRounds, kSteps, tally.ends[State::EndProgram], tally.ends[State::ProgramGone],
        tally.ends[State::NothingChosen], tally.edits, tally.echoes, tally.goneSelections, tally.movedSelections,
        tally.offSecondTicks, tally.resumes, tally.warnings);
}

} // namespace
