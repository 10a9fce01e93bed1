// What a user meets: the real Halvetor.exe started among a crowd of windows
// and driven from this process with window messages, as clicks and keys
// reach it. Timed side by side in the same rounds, in rotating order: the
// floor (every title read from here), refreshes of the shown window by its
// command, by a click on its picture and by F5, Halvetor's start until the
// window shows the full list, a one-window program's start among the same
// crowd, and Halvetor's start timed step by step (startup_phases.exe). Then
// where a refresh's time goes, state by state against the floor read in the
// same blocks, and how near its deadline a countdown ends while clicks
// refresh the list. An argument sets the number of rounds.
//   bench_shown --kit [ROUNDS]   the test kit's speed figures alone, on the
//                                desktop as it is and among a crowd
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/crowd.h"
#include "bench/shown.h"
#include "bench/startup_phases.h"
#include "bench/timing.h"
#include "bench/windows_of.h"
#include "core/countdown/closing.h"
#include "core/form_layout.h"
#include "e2e/halvetor_process.h"
#include "e2e/posted_input.h"
#include "kit/speed_report.h"
#include "ui/Unit1.h"
#include "win/support.h"

using testsupport::BinDirectory;
using testsupport::ChildProcess;
using namespace bench;

namespace {

constexpr int kDefaultRounds = 20;
constexpr int kKitRounds = 15;
constexpr int kRefreshesPerRound = 6;
constexpr int kBreakdownRounds = 40;
constexpr int kCountdowns = 3;
constexpr double kRefreshGoal = 1.5;
constexpr double kStartGoal = 1.3;

void PrintFigure(const Figure& f, double floor = 0)
{
    std::printf("    %-56s %8.2f ms  (p10 %.2f, p90 %.2f)", f.name, f.Median(), f.P10(), f.P90());
    if (floor > 0)
        std::printf("  %5.2fx", f.Median() / floor);
    std::printf("\n");
}

// Accessibility events Halvetor raises, as a screen reader in another
// process would hear them.
std::map<DWORD, long>* heard = nullptr;

void CALLBACK CountEvent(HWINEVENTHOOK, DWORD event, HWND, LONG, LONG, DWORD, DWORD)
{
    if (heard)
        ++(*heard)[event];
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
}

std::string EventsText(const std::map<DWORD, long>& events, int per)
{
    std::string text;
    for (const auto& [event, n] : events) {
        char item[64];
        std::snprintf(item, sizeof(item), " 0x%04lx: %.1f", static_cast<unsigned long>(event),
                      static_cast<double>(n) / per);
        text += item;
    }
    return text.empty() ? " none" : text;
}

// The end of countdowns of a few seconds: how far after its deadline the
// chosen program is asked to close, and gone, with Halvetor left alone or
// refreshed by clicks back to back until the end; how far after it one that
// ignores the request is ended; and the slowest answer of Halvetor's window
// to a message sent from here from the deadline until it closed.
struct EndTimes {
    std::vector<double> askedIdle, askedRefreshing, gone, forced;
    // A program that took the close and needs 12 s to go: whether it was
    // forced, and how long after its exit Halvetor was gone.
    int leavingForced = 0;
    std::vector<double> goneAfterLeaving;
    // A folder window in a process of its own that closes when asked: from
    // the deadline until Halvetor is gone, the process left running.
    std::vector<double> goneAfterServed;
    double slowestAnswerMs = 0;
};

// Seconds a program on its way out takes, writing its work after its window has gone.
constexpr int kLeavingSeconds = 12;

// Sends WM_NULL to the window back to back and keeps the slowest answer of
// those sent from a moment on, until the window has gone.
class AnswerTimes {
public:
    explicit AnswerTimes(HWND window) : window_(window), thread_([this] { Run(); }) {}
    ~AnswerTimes()
    {
        stop_ = true;
        thread_.join();
    }
    void CountFrom(double at) { from_ = at; }
    double SlowestMs() const { return slowest_; }

private:
    void Run()
    {
        while (!stop_ && ::IsWindow(window_)) {
            const double sent = NowMilliseconds();
            DWORD_PTR result = 0;
            const bool answered = ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            const double took = NowMilliseconds() - sent;
            if ((answered || ::IsWindow(window_)) && from_ > 0 && sent >= from_)
                slowest_ = std::max(slowest_.load(), took);
            ::Sleep(5);
        }
    }
    HWND window_;
    std::atomic<bool> stop_{false};
    std::atomic<double> from_{0}, slowest_{0};
    std::thread thread_;
};

EndTimes TimeTheEnd(RetitledWindow& titles, int countdowns)
{
    const int seconds = 2;
    const auto stored = e2e::StoredTime();
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, seconds));
    EndTimes ends;
    const auto countdown = [&](bool refreshing, bool ignores, bool leaves = false) {
        const std::wstring askedName = L"HalvetorBenchAsked" + std::to_wstring(::GetCurrentProcessId());
        const sys::UniqueKernelHandle asked(::CreateEventW(nullptr, TRUE, FALSE, askedName.c_str()));
        std::vector<std::wstring> args{L"--window", L"Ended on time", L"--asked-event", askedName};
        if (ignores)
            args.push_back(L"--ignore-close");
        if (leaves)
            args.insert(args.end(), {L"--save-after-close", std::to_wstring(kLeavingSeconds * 1000)});
        auto target = e2e::StartTarget(args);
        e2e::HalvetorProcess halvetor;
        const int index = halvetor.IndexOf(L"Ended on time (testprog.exe)");
        if (index < 0)
            throw std::runtime_error("the program to end is not listed");
        halvetor.Select(index);
        Running shown;
        shown.form = halvetor.MainWindow();
        shown.list = ListOf(shown.form);
        shown.picture = e2e::RefreshButtonMiddle(shown.form);
        AnswerTimes answers(shown.form);

        double askedAt = 0, endedAt = 0;
        std::thread waiter([&] {
            const DWORD patience = kPatience + seconds * 1000 + core::kLeavingGraceMs;
            if (::WaitForSingleObject(asked.get(), patience) == WAIT_OBJECT_0)
                askedAt = NowMilliseconds();
            ::WaitForSingleObject(target.Handle(), patience);
            endedAt = NowMilliseconds();
        });
        const double pressed = NowMilliseconds();
        answers.CountFrom(pressed + seconds * 1000);
        halvetor.PressStart();
        while (refreshing && target.Running() && askedAt == 0) {
            titles.Change();
            try {
                RefreshByClick(shown);
            } catch (const std::runtime_error&) {
                break; // Halvetor closed at the end, its list with it
            }
        }
        waiter.join();
        if (target.Running())
            throw std::runtime_error("the chosen program was not ended");
        if (askedAt == 0)
            throw std::runtime_error("the chosen program was not asked to close");
        const double deadline = pressed + seconds * 1000;
        if (leaves) {
            DWORD code = 0;
            ::GetExitCodeProcess(target.Handle(), &code);
            ends.leavingForced += code == 0 ? 1 : 0; // a forced end's code
            halvetor.WaitExit();
            ends.goneAfterLeaving.push_back((NowMilliseconds() - endedAt) / 1e3);
        } else if (ignores) {
            ends.forced.push_back((endedAt - deadline) / 1e3);
        } else {
            (refreshing ? ends.askedRefreshing : ends.askedIdle).push_back((askedAt - deadline) / 1e3);
            ends.gone.push_back((endedAt - deadline) / 1e3);
        }
        halvetor.WaitExit();
        ends.slowestAnswerMs = std::max(ends.slowestAnswerMs, answers.SlowestMs());
    };
    for (int run = 0; run < 2 * countdowns; ++run)
        countdown(run % 2 == 1, false);
    for (int run = 0; run < countdowns - 1; ++run)
        countdown(false, true);
    for (int run = 0; run < 2; ++run)
        countdown(false, false, true);
    for (int run = 0; run < countdowns; ++run) {
        auto folders = e2e::StartTarget({L"--class", L"CabinetWClass", L"Folder on time"});
        e2e::HalvetorProcess halvetor;
        const int index = halvetor.IndexOf(L"Folder on time (testprog.exe)");
        if (index < 0)
            throw std::runtime_error("the folder window is not listed");
        halvetor.Select(index);
        const double pressed = NowMilliseconds();
        halvetor.PressStart();
        if (halvetor.WaitExit(kPatience + seconds * 1000 + core::kCloseGraceMs) == STILL_ACTIVE)
            throw std::runtime_error("Halvetor did not close after the folder window");
        ends.goneAfterServed.push_back((NowMilliseconds() - pressed - seconds * 1000) / 1e3);
        if (!folders.Running())
            throw std::runtime_error("the folder window's process was ended");
    }
    e2e::SetStoredTime(stored);
    return ends;
}

int Run(int rounds)
{
    auto crowd = StartCrowd();
    const WindowCounts counts = ReadAllTitles();
    RetitledWindow titles;
    const std::wstring oneWindow = OneWindowExe();
    const std::wstring timedCopy = BinDirectory() + L"startup_phases.exe";
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring marksFile = std::wstring(temp) + L"halvetor_shown_phases_"
                                   + std::to_wstring(::GetCurrentProcessId()) + L".txt";

    // The full list is what Halvetor lists once it runs.
    const Listed listed = WarmUp();
    const LRESULT expected = listed.entries;
    std::array<std::vector<double>, kMarkCount - 1> phases;
    std::vector<double> copyWhole;
    // Halvetor's start timed step by step takes its turn among the others.
    const auto timedStart = [&] {
        Running copy;
        const Started started = StartHalvetor(copy, expected, timedCopy, {marksFile});
        Close(copy);
        const Phases p = ReadPhases(marksFile.c_str(), started.at, started.created, started.ready);
        double whole = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            phases[i].push_back(p[i]);
            whole += p[i];
        }
        copyWhole.push_back(whole);
    };
    const ShownFigures figures = TimeStartsAndRefreshes(rounds, kRefreshesPerRound, expected, titles, timedStart);
    const auto& [floor, command, click, key, same, start, one, styled, seconds] = figures;
    const auto change = [&] { titles.Change(); };

    const char* build = BuildName();
    const double f = floor.Median();
    std::printf("5. As a user meets it: the real Halvetor.exe among the crowd, timed from another process\n");
    std::printf("   %d processes x (%d titled + %d untitled windows): %d top-level windows, %d titled; "
                "Halvetor lists %ld entries\n",
                kCrowdProcesses, kCrowdTitledEach, kCrowdUntitledEach, counts.windows, counts.titled,
                static_cast<long>(expected));
    std::printf("   %d rounds (%.0f s): in each, one start of each program and %d refreshes of each kind on the\n"
                "   Halvetor just started, a window of the crowd retitled before each but the last kind, the floor\n"
                "   read between them; medians, x = times the floor\n",
                rounds, seconds, kRefreshesPerRound);
    std::printf("   Halvetor's top-level windows: %s\n", listed.windows.c_str());
    for (const Figure* fig : {&floor, &command, &click, &key, &same})
        PrintFigure(*fig, f);
    for (const Figure* fig : {&start, &one, &styled})
        PrintFigure(*fig);
    const auto ratio = [&](const char* what, double value, double goal) {
        std::printf("   ratio %s: %.2f  (%s", what, value, build);
        if (goal > 0)
            std::printf("; goal <= %.2f: %s", goal, value <= goal ? "met" : "NOT met");
        std::printf(")\n");
    };
    ratio("refresh from outside/floor", command.Median() / f, kRefreshGoal);
    ratio("refresh by a click/floor", click.Median() / f, kRefreshGoal);
    ratio("refresh by F5/floor", key.Median() / f, kRefreshGoal);
    ratio("refresh with nothing changed/floor", same.Median() / f, kRefreshGoal);
    ratio("start with the full list/(one-window start + floor)", start.Median() / (one.Median() + f), kStartGoal);
    ratio("start with the full list/(one-window start with visual styles + floor)",
          start.Median() / (styled.Median() + f), 0);
    std::printf("   where Halvetor's start goes among the crowd: startup_phases.exe, Halvetor's start-up taking the\n"
                "   time between its steps, started in the same rounds; medians (share = of the copy's whole)\n");
    const double whole = Median(copyWhole);
    for (size_t i = 0; i < phases.size(); ++i)
        std::printf("    %-56s %8.2f ms %5.1f %%\n", kPhaseNames[i], Median(phases[i]),
                    100 * Median(phases[i]) / whole);
    std::printf("    %-56s %8.2f ms   (%.2f of Halvetor.exe's)\n", "whole, the timed copy", whole,
                whole / start.Median());

    // Where a refresh's time goes: one Halvetor, one state at a time, the
    // floor read in the same blocks.
    Running halvetor;
    StartHalvetor(halvetor, expected);
    std::printf("6. Where a refresh of the shown window goes: one state at a time, %d refreshes by its command\n"
                "   each after a title changed, medians; x = times the floor read in the same block\n",
                kBreakdownRounds);
    const auto block = [&](const char* state, std::function<void()> step, std::function<void()> before = {}) {
        Figure blockFloor{"floor", {}}, figure{state, {}};
        std::vector<Step> steps{{&blockFloor, [] { (void)ReadAllTitles(); }},
                                {&figure, step, before ? before : change}};
        RunRotating(steps, kBreakdownRounds);
        PrintFigure(figure, blockFloor.Median());
    };
    const auto refresh = [&] { RefreshByCommand(halvetor); };
    block("shown, active, the focus in the list", refresh);
    block("  of it a sent message's round trip (WM_NULL)", [&] { Send(halvetor.form, WM_NULL); });
    block("  a click's waiting for its handling (the mark alone)", [&] { e2e::PostAndWait(halvetor.list, [] {}); });

    // A screen reader's hook: what Halvetor tells it per refresh, and what that costs.
    std::map<DWORD, long> events;
    heard = &events;
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, CountEvent, halvetor.process->Id(), 0,
                                           WINEVENT_OUTOFCONTEXT);
    Pump();
    events.clear();
    // What the hook hears is taken in between, untimed: this process's own work.
    block("shown, a screen reader's event hook listening", refresh, [&] {
        Pump();
        change();
    });
    ::Sleep(50);
    Pump();
    const std::string perRefresh = EventsText(events, kBreakdownRounds);
    // The focus to the picker: Tab, through Halvetor's own dialog keys.
    events.clear();
    e2e::PostAndWait(halvetor.list, [&] {
        ::PostMessageW(halvetor.list, WM_KEYDOWN, VK_TAB, 0);
        ::PostMessageW(halvetor.list, WM_KEYUP, VK_TAB, 0);
    });
    ::Sleep(50);
    Pump();
    ::UnhookWinEvent(hook);
    heard = nullptr;
    std::printf("      events heard per refresh:%s; as the focus moved on, to check the hook hears:%s\n",
                perRefresh.c_str(), EventsText(events, 1).c_str());
    block("shown, active, the focus on the picker", refresh);
    {
        std::optional<ChildProcess> other;
        HWND front = nullptr;
        (void)TimeStart(other, oneWindow, {L"--class", kOneWindowClass, L"In front"}, kOneWindowClass, front,
                        [](HWND) { return true; });
        ::SetForegroundWindow(front);
        block("shown, inactive (another window in front)", refresh);
    }
    ::ShowWindow(halvetor.form, SW_MINIMIZE);
    block("minimised", refresh);
    ::ShowWindow(halvetor.form, SW_HIDE);
    block("hidden", refresh);
    ::ShowWindow(halvetor.form, SW_SHOWNORMAL);
    Close(halvetor);

    const EndTimes ends = TimeTheEnd(titles, kCountdowns);
    std::printf("7. The end on time: %d countdowns of 2 s each way, alternating, of a program that closes when\n"
                "   asked, and %d of one that ignores it; after the deadline (medians; each run)\n",
                kCountdowns, kCountdowns - 1);
    const auto line = [](const char* what, const std::vector<double>& runs) {
        std::printf("    %-56s %+8.3f s   (runs: %s)\n", what, Median(runs), RunsText(runs, "%+.3f").c_str());
    };
    line("asked to close, Halvetor left alone", ends.askedIdle);
    line("asked to close, refreshed by clicks back to back", ends.askedRefreshing);
    line("gone, closed as asked (its own work after the ask)", ends.gone);
    line("ended by force, the request ignored", ends.forced);
    double furthest = 0;
    for (const auto* runs : {&ends.askedIdle, &ends.askedRefreshing})
        for (double late : *runs)
            furthest = std::abs(late) > std::abs(furthest) ? late : furthest;
    std::printf("   ask furthest from its deadline: %+.3f s  (%s; goal within 0.100 s: %s)\n", furthest, build,
                std::abs(furthest) <= 0.1 ? "met" : "NOT met");
    double forcedLate = 0;
    for (double late : ends.forced)
        forcedLate = std::max(forcedLate, late - core::kCloseGraceMs / 1e3);
    std::printf("   forced end furthest after the grace of %.0f s: %+.3f s  (%s; goal within 0.100 s: %s)\n",
                core::kCloseGraceMs / 1e3, forcedLate, build, forcedLate <= 0.1 ? "met" : "NOT met");
    const double goneAfter = ends.goneAfterLeaving.empty()
                                 ? 0
                                 : *std::max_element(ends.goneAfterLeaving.begin(), ends.goneAfterLeaving.end());
    std::printf("   a program on its way out for %d s: forced %d of %zu times; Halvetor gone after it at the latest\n"
                "   %+.3f s  (runs: %s; %s; goal not forced, within 0.300 s: %s)\n",
                kLeavingSeconds, ends.leavingForced, ends.goneAfterLeaving.size(), goneAfter,
                RunsText(ends.goneAfterLeaving, "%+.3f").c_str(), build,
                ends.leavingForced == 0 && goneAfter <= 0.3 ? "met" : "NOT met");
    const double servedFurthest = ends.goneAfterServed.empty()
                                      ? 0
                                      : *std::max_element(ends.goneAfterServed.begin(), ends.goneAfterServed.end());
    std::printf("   a folder window in a process of its own, closed as asked: Halvetor gone after the deadline at the\n"
                "   latest %+.3f s  (runs: %s; %s; goal within 0.500 s, the process left running: %s)\n",
                servedFurthest, RunsText(ends.goneAfterServed, "%+.3f").c_str(), build,
                servedFurthest <= 0.5 ? "met" : "NOT met");
    std::printf("   the window's slowest answer to a message from the deadline until it closed: %.1f ms  "
                "(%s; goal <= 50 ms: %s)\n",
                ends.slowestAnswerMs, build, ends.slowestAnswerMs <= 50 ? "met" : "NOT met");
    return 0;
}

// The test kit's speed figures, on the machine it runs on: the rounds
// above on the desktop as it is, then among a crowd of our own that goes
// again before this returns. Nothing else on the desktop is touched: the
// window retitled before refreshes is one of ours.
int RunForKit(int rounds)
{
    const auto measure = [&](const std::string& setting, RetitledWindow& titles) {
        // The user's own windows may come and go meanwhile: a start is done
        // at the first entry, as the list is filled before the window shows.
        const Listed listed = WarmUp();
        const WindowCounts counts = ReadAllTitles();
        const ShownFigures f = TimeStartsAndRefreshes(rounds, kRefreshesPerRound, 0, titles);
        kit::SpeedSamples samples{setting,
                                  counts.windows,
                                  counts.titled,
                                  static_cast<long>(listed.entries),
                                  kRefreshesPerRound,
                                  f.floor.ms,
                                  f.command.ms,
                                  f.click.ms,
                                  f.key.ms,
                                  f.same.ms,
                                  f.start.ms,
                                  f.one.ms,
                                  f.styled.ms};
        std::printf("\n");
        for (const std::string& line : kit::SpeedLines(samples))
            std::printf("%s\n", line.c_str());
        std::printf("    Halvetor's own top-level windows: %s\n", listed.windows.c_str());
        std::fflush(stdout);
    };
    std::printf("Halvetor.exe (%s) started and driven from another process as clicks and keys reach it, beside\n"
                "the floor and a program of one window; medians in ms with p10 and p90; each ratio is of\n"
                "medians, with the spread of the same ratio round by round\n",
                BuildName());
    {
        const wchar_t title[] = L"Halvetor speed check";
        ChildProcess own = testsupport::StartTestProgram({L"--window", title});
        RetitledWindow titles(title);
        measure("On the desktop as it is, with one window of the kit's own", titles);
    }
    auto crowd = StartCrowd();
    RetitledWindow titles;
    measure("Among a crowd of the kit's own, " + std::to_string(kCrowdProcesses) + " programs x "
                + std::to_string(kCrowdTitledEach + kCrowdUntitledEach) + " windows, closed afterwards",
            titles);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The polls' Sleep(1) would wait a whole clock tick (about 15.6 ms on
    // Windows) without it, and round every start to that.
    ::timeBeginPeriod(1);
    if (argc > 1 && std::string(argv[1]) == "--kit") {
        const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kKitRounds;
        return bench::Main("bench_shown", [rounds] { return RunForKit(rounds); });
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    return bench::Main("bench_shown", [rounds] { return Run(rounds); });
}
