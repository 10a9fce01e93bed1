#pragma once
// The real Halvetor.exe started and driven from another process with window
// messages, as clicks and keys reach it, and the rounds in which its starts
// and refreshes are timed beside the floor and a one-window program's start.
// Shared by make bench's bench_shown and the test kit's speed figures.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/crowd.h"
#include "bench/timing.h"
#include "bench/windows_of.h"
#include "core/form_layout.h"
#include "e2e/halvetor_process.h"
#include "e2e/posted_input.h"
#include "ui/Unit1.h"
#include "win/support.h"

namespace bench {

constexpr DWORD kPatience = 30000;
constexpr DWORD kSettle = 200;

inline constexpr wchar_t kFormClass[] = L"HalvetorForm";
inline constexpr wchar_t kOneWindowClass[] = L"HalvetorBenchOneWindow";

inline const char* BuildName()
{
    return sizeof(void*) == 8 ? "x64" : "x86";
}

// A message sent and answered, as SendMessage does, with patience for a slow start.
inline LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kPatience, &result))
        throw std::runtime_error("a window of Halvetor's did not answer");
    return static_cast<LRESULT>(result);
}

// Halvetor running with its window shown.
struct Running {
    std::optional<testsupport::ChildProcess> process;
    HWND form = nullptr;
    HWND list = nullptr;
    POINT picture{}; // the refresh picture's centre
};

// When a start began, when CreateProcess returned, when the window was seen ready.
struct Started {
    double at = 0, created = 0, ready = 0;
    double Ms() const { return ready - at; }
};

// Starts a program and polls, as cheaply as this process can, until its
// window is visible and ready says so.
template <typename Ready>
Started TimeStart(std::optional<testsupport::ChildProcess>& process, const std::wstring& exe,
                  const std::vector<std::wstring>& args, const wchar_t* className, HWND& window, Ready ready)
{
    Started started;
    started.at = NowMilliseconds();
    process.emplace(exe, args);
    started.created = NowMilliseconds();
    while (true) {
        if (!window)
            window = ShownWindowOf(process->Id(), className);
        if (window && ready(window)) {
            started.ready = NowMilliseconds();
            return started;
        }
        if (NowMilliseconds() - started.at > kPatience || !process->Running())
            throw std::runtime_error(testsupport::Narrow(exe) + " did not show its window in time");
        ::Sleep(1);
    }
}

inline std::wstring HalvetorExe()
{
    return FullPath(testsupport::BinDirectory() + L"..\\..\\Halvetor.exe");
}

// Halvetor, or its timed copy, until the window is visible with all expected
// entries (0: any; the list is filled before the window shows).
inline Started StartHalvetor(Running& halvetor, LRESULT expected, const std::wstring& exe = HalvetorExe(),
                             const std::vector<std::wstring>& args = {})
{
    const Started started = TimeStart(halvetor.process, exe, args, kFormClass, halvetor.form, [&](HWND form) {
        if (!halvetor.list && !(halvetor.list = ListOf(form)))
            return false;
        const LRESULT count = Send(halvetor.list, CB_GETCOUNT);
        return expected ? count == expected : count > 0;
    });
    halvetor.picture = e2e::RefreshButtonMiddle(halvetor.form);
    return started;
}

inline void Close(Running& halvetor)
{
    ::PostMessageW(halvetor.form, WM_CLOSE, 0, 0);
    if (halvetor.process->WaitExit(kPatience) == STILL_ACTIVE)
        throw std::runtime_error("Halvetor did not exit after WM_CLOSE");
}

inline std::wstring OneWindowExe()
{
    return testsupport::BinDirectory() + L"testprog.exe";
}
inline std::wstring StyledOneWindowExe()
{
    return testsupport::BinDirectory() + L"styled_testprog.exe";
}

// A program of ours that shows one window of its own class, activated as Halvetor's is.
inline double StartOneWindow(const std::wstring& exe)
{
    std::optional<testsupport::ChildProcess> process;
    HWND window = nullptr;
    return TimeStart(process, exe, {L"--class", kOneWindowClass, L"One window"}, kOneWindowClass, window,
                     [](HWND) { return true; })
        .Ms();
}

inline void RefreshByCommand(const Running& h)
{
    Send(h.form, WM_COMMAND, MAKEWPARAM(ui::TForm1::kRefreshCommand, BN_CLICKED), 0);
}

inline void RefreshByClick(const Running& h)
{
    e2e::PostAndWait(h.list, [&] {
        const LPARAM at = MAKELPARAM(h.picture.x, h.picture.y);
        ::PostMessageW(h.form, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(h.form, WM_LBUTTONUP, 0, at);
    });
}

inline void RefreshByKey(const Running& h)
{
    // To the list, which has the focus, through Halvetor's message loop.
    e2e::PostAndWait(h.list, [&] {
        const auto scan = static_cast<LPARAM>(::MapVirtualKeyW(VK_F5, MAPVK_VK_TO_VSC)) << 16;
        ::PostMessageW(h.list, WM_KEYDOWN, VK_F5, 1 | scan);
        ::PostMessageW(h.list, WM_KEYUP, VK_F5, 1 | scan | (LPARAM{3} << 30));
    });
}

struct Figure {
    const char* name;
    std::vector<double> ms;
    double Median() const { return bench::Median(ms); }
    double P10() const { return Percentile(ms, 0.1); }
    double P90() const { return Percentile(ms, 0.9); }
};

// A timed step, with what must happen before it and what is checked after
// it, untimed.
struct Step {
    Figure* figure;
    std::function<void()> run;
    std::function<void()> before = {};
    std::function<void()> after = {};
};

// Each step comes first, second, ... equally often.
inline void RunRotating(std::vector<Step>& steps, int rounds, int offset = 0)
{
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < steps.size(); ++k) {
            Step& step = steps[(k + static_cast<size_t>(round + offset)) % steps.size()];
            if (step.before)
                step.before();
            const double start = NowMilliseconds();
            step.run();
            step.figure->ms.push_back(NowMilliseconds() - start);
            if (step.after)
                step.after();
        }
    }
}

// A process's top-level windows, shown or not, by class: each was placed in
// the order of windows when it was made.
inline std::string TopLevelWindowsText(DWORD processId)
{
    const std::vector<HWND> windows = testsupport::WindowsOf(processId);
    std::string classes;
    for (HWND w : windows) {
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        classes += (classes.empty() ? "" : ", ") + testsupport::Narrow(name)
                   + (::IsWindowVisible(w) ? "" : " (hidden)");
    }
    return std::to_string(windows.size()) + ": " + classes;
}

// What Halvetor is once it runs: the entries it lists and its top-level windows.
struct Listed {
    LRESULT entries = 0;
    std::string windows;
};

// After a refresh, Halvetor lists the retitled window as it is now: the
// click or key reached the refresh (at another scale a click put in the
// wrong place would be timed all the same).
inline void CheckRefreshed(const Running& h, const RetitledWindow& titles)
{
    const std::wstring changed = titles.ChangedTitle();
    const bool listed = Send(h.list, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(changed.c_str()))
                        != CB_ERR;
    if (listed != titles.Changed())
        throw std::runtime_error("a refresh did not list the retitled window as it is now");
}

// One start of each program, not counted: files into the cache.
inline Listed WarmUp()
{
    (void)StartOneWindow(OneWindowExe());
    (void)StartOneWindow(StyledOneWindowExe());
    Running first;
    StartHalvetor(first, 0);
    RefreshByCommand(first);
    const Listed listed{Send(first.list, CB_GETCOUNT), TopLevelWindowsText(first.process->Id())};
    Close(first);
    return listed;
}

// The figures of rounds of starts and refreshes: the floor and each kind of
// refresh refreshesPerRound times a round, each start once a round.
struct ShownFigures {
    Figure floor{"floor: EnumWindows + GetWindowTextW, from here", {}};
    Figure command{"refresh by its command (WM_COMMAND sent)", {}};
    Figure click{"refresh by a click on its picture (posted)", {}};
    Figure key{"refresh by F5 (posted to the list)", {}};
    Figure same{"refresh by its command, nothing changed", {}};
    Figure start{"Halvetor's start until the full list shows", {}};
    Figure one{"one-window program's start", {}};
    Figure styled{"one-window program with visual styles", {}};
    double seconds = 0;
};

// Rounds in which each start takes each place in turn: Halvetor's until
// expected entries show (0: any), refreshed on the Halvetor just started in
// rotating order, a window retitled before each but the last kind, the
// floor read between them; the one-window program's, plain and with visual
// styles; and another start of the caller's, when given.
inline ShownFigures TimeStartsAndRefreshes(int rounds, int refreshesPerRound, LRESULT expected, RetitledWindow& titles,
                                           const std::function<void()>& alsoStart = {})
{
    ShownFigures f;
    Running* shown = nullptr;
    const auto change = [&] { titles.Change(); };
    const auto check = [&] { CheckRefreshed(*shown, titles); };
    std::vector<Step> refreshes{
        {&f.floor, [] { (void)ReadAllTitles(); }},
        {&f.command, [&] { RefreshByCommand(*shown); }, change, check},
        {&f.click, [&] { RefreshByClick(*shown); }, change, check},
        {&f.key, [&] { RefreshByKey(*shown); }, change, check},
        {&f.same, [&] { RefreshByCommand(*shown); }},
    };
    const int turns = alsoStart ? 4 : 3;
    const double began = NowMilliseconds();
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < turns; ++turn) {
            switch ((round + turn) % turns) {
            case 0: {
                Running halvetor;
                f.start.ms.push_back(StartHalvetor(halvetor, expected).Ms());
                shown = &halvetor;
                RunRotating(refreshes, refreshesPerRound, round);
                shown = nullptr;
                Close(halvetor);
                break;
            }
            case 1:
                f.one.ms.push_back(StartOneWindow(OneWindowExe()));
                break;
            case 2:
                f.styled.ms.push_back(StartOneWindow(StyledOneWindowExe()));
                break;
            default:
                alsoStart();
                break;
            }
            // What a program's end leaves to do (the server, the display) is
            // done before the next start begins.
            ::Sleep(kSettle);
        }
    }
    f.seconds = (NowMilliseconds() - began) / 1e3;
    return f;
}

} // namespace bench
