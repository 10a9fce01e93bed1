// Memory of Halvetor left alone: its working set with a countdown running
// untouched for a while, against a one-window program of ours started and
// left alone as long, in the same rounds; beside them the same program with
// visual styles, and Halvetor shown with no countdown, to tell what the
// countdown adds. Under Wine the working set is the resident memory of the
// Linux process. Arguments: the rounds, and the seconds each program is
// left alone (longer, to look at it meanwhile).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "bench/windows_of.h"
#include "e2e/halvetor_process.h"
#include "win/support.h"

using testsupport::BinDirectory;
using testsupport::ChildProcess;
using namespace bench;

namespace {

constexpr int kDefaultRounds = 3;
// How long each program is left alone before its memory is read: past a
// countdown's first ticks, the icon's first tip and any start-up work.
DWORD leftAloneMs = 6000;
constexpr double kGoal = 1.3;
constexpr DWORD kPatience = 30000;

const char* BuildName()
{
    return sizeof(void*) == 8 ? "x64" : "x86";
}

struct Memory {
    double workingSetMiB = 0;
};

Memory MemoryOf(DWORD processId)
{
    const sys::UniqueProcess process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!process || !::GetProcessMemoryInfo(process.get(), &counters, sizeof(counters)))
        throw std::runtime_error("the memory of a process could not be read");
    return {static_cast<double>(counters.WorkingSetSize) / (1024 * 1024)};
}

// The one-window program, as the start-up benchmark starts it, left alone;
// the same built with visual styles (the common controls 6) when asked.
Memory OneWindowLeftAlone(const wchar_t* exe = L"testprog.exe")
{
    ChildProcess one(BinDirectory() + exe, {L"--window", L"One window"});
    const double start = NowMilliseconds();
    while (!ShownWindowOf(one.Id(), L"HalvetorTestWindow")) {
        if (NowMilliseconds() - start > kPatience || !one.Running())
            throw std::runtime_error("the one-window program did not show its window");
        ::Sleep(1);
    }
    ::Sleep(leftAloneMs);
    const Memory memory = MemoryOf(one.Id());
    ::PostMessageW(ShownWindowOf(one.Id(), L"HalvetorTestWindow"), WM_CLOSE, 0, 0);
    one.WaitExit(kPatience);
    return memory;
}

// Halvetor shown with its list filled; with a countdown of an hour started
// on a program of ours when asked; left alone.
Memory HalvetorLeftAlone(bool countdown)
{
    auto target = e2e::StartTarget({L"--window", L"Left alone"});
    e2e::HalvetorProcess halvetor;
    if (countdown) {
        const int index = halvetor.IndexOf(L"Left alone (testprog.exe)");
        if (index < 0)
            throw std::runtime_error("the program to count down for is not listed");
        halvetor.Select(index);
        halvetor.PressStart();
    }
    ::Sleep(leftAloneMs);
    if (!target.Running())
        throw std::runtime_error("the program counted down for was ended early");
    const Memory memory = MemoryOf(halvetor.Id());
    // Closed meanwhile, Halvetor ends nothing.
    halvetor.Close();
    if (halvetor.WaitExit() == STILL_ACTIVE)
        throw std::runtime_error("Halvetor did not exit after WM_CLOSE");
    return memory;
}

struct Series {
    std::vector<double> workingSet;
    void Add(const Memory& m) { workingSet.push_back(m.workingSetMiB); }
};

void PrintSeries(const char* name, const Series& s)
{
    std::printf("    %-44s %7.1f MiB   (runs: %s)\n", name, Median(s.workingSet),
                RunsText(s.workingSet, "%.1f").c_str());
}

// The stored time as found, put back when this goes, also after a failure.
class StoredTimeSet {
public:
    explicit StoredTimeSet(const std::wstring& text) : found_(e2e::StoredTime()) { e2e::SetStoredTime(text); }
    StoredTimeSet(const StoredTimeSet&) = delete;
    StoredTimeSet& operator=(const StoredTimeSet&) = delete;
    ~StoredTimeSet() { e2e::SetStoredTime(found_); }

private:
    std::optional<std::wstring> found_;
};

int Run(int rounds)
{
    const StoredTimeSet hour(e2e::LocaleTimeText(1, 0, 0));
    // One of each first, not counted: files into the cache.
    (void)OneWindowLeftAlone();
    (void)HalvetorLeftAlone(true);

    Series one, styled, shown, counting;
    for (int round = 0; round < rounds; ++round) {
        // Each takes each place in a round in turn.
        for (int turn = 0; turn < 4; ++turn) {
            switch ((round + turn) % 4) {
            case 0:
                one.Add(OneWindowLeftAlone());
                break;
            case 3:
                styled.Add(OneWindowLeftAlone(L"styled_testprog.exe"));
                break;
            case 1:
                shown.Add(HalvetorLeftAlone(false));
                break;
            default:
                counting.Add(HalvetorLeftAlone(true));
                break;
            }
        }
    }

    std::printf("1. Memory left alone: each program started and left alone %.0f s, then its working set (the\n"
                "   resident memory) read; %d rounds, alternating, after one uncounted each; medians\n",
                leftAloneMs / 1e3, rounds);
    PrintSeries("one-window program (testprog.exe)", one);
    PrintSeries("the same with visual styles", styled);
    PrintSeries("Halvetor shown, no countdown", shown);
    PrintSeries("Halvetor with a countdown of 1:00:00 running", counting);
    const double ratio = Median(counting.workingSet) / Median(one.workingSet);
    std::printf("   ratio countdown left alone/one-window program, working set: %.2f  (%s; goal <= %.2f: %s)\n", ratio,
                BuildName(), kGoal, ratio <= kGoal ? "met" : "NOT met");
    std::printf("   ratio shown, no countdown/one-window program, working set: %.2f  (%s)\n",
                Median(shown.workingSet) / Median(one.workingSet), BuildName());
    std::printf("   ratio countdown left alone/one-window program with visual styles, working set: %.2f  (%s)\n",
                Median(counting.workingSet) / Median(styled.workingSet), BuildName());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    if (argc > 2)
        leftAloneMs = static_cast<DWORD>(std::max(1, std::atoi(argv[2]))) * 1000;
    return bench::Main("bench_idle", [rounds] { return Run(rounds); });
}
