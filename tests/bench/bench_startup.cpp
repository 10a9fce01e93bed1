// Start-up time and footprint of Halvetor against a minimal window program
// of ours, both started the same way and alternating in the same run; and
// where the time goes, from a timed copy of Halvetor's start (startup_phases)
// started in the same rounds. An argument sets the number of runs.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/startup_phases.h"
#include "bench/timing.h"
#include "bench/windows_of.h"
#include "win/support.h"

using testsupport::BinDirectory;
using testsupport::ChildProcess;
using namespace bench;

namespace {

constexpr int kDefaultRuns = 5;
constexpr DWORD kReadyTimeout = 30000;
constexpr DWORD kExitTimeout = 10000;
// Let the program go idle before its memory is read.
constexpr DWORD kSettle = 300;

unsigned long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        throw std::runtime_error("missing " + testsupport::Narrow(path));
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool ListFilled(HWND form)
{
    HWND combo = ListOf(form);
    if (!combo)
        return false;
    DWORD_PTR count = 0;
    if (!::SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 1000, &count))
        return false;
    return static_cast<LRESULT>(count) > 0 && static_cast<LRESULT>(count) != CB_ERR;
}

struct Launch {
    double startAt = 0;   // before CreateProcess
    double createdAt = 0; // CreateProcess returned
    double readyMs = 0;
    double workingSetKiB = 0;
    double peakWorkingSetKiB = 0;
};

// Starts the program, waits for its window per the condition, reads its
// memory, then ends it: by WM_CLOSE when asked, else by ending the process.
template <typename Ready>
Launch StartAndMeasure(const std::wstring& exe, const std::vector<std::wstring>& args, const wchar_t* className,
                       Ready ready, bool closeByMessage)
{
    Launch launch;
    const double start = NowMilliseconds();
    ChildProcess child(exe, args);
    launch.startAt = start;
    launch.createdAt = NowMilliseconds();
    HWND window = nullptr;
    while (true) {
        window = ShownWindowOf(child.Id(), className);
        if (window && ready(window))
            break;
        if (NowMilliseconds() - start > kReadyTimeout || !child.Running())
            throw std::runtime_error(testsupport::Narrow(exe) + " did not show its window");
        ::Sleep(1);
    }
    launch.readyMs = NowMilliseconds() - start;

    ::WaitForInputIdle(child.Handle(), kSettle);
    ::Sleep(kSettle);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (::GetProcessMemoryInfo(child.Handle(), &memory, sizeof(memory))) {
        launch.workingSetKiB = static_cast<double>(memory.WorkingSetSize) / 1024;
        launch.peakWorkingSetKiB = static_cast<double>(memory.PeakWorkingSetSize) / 1024;
    }

    if (closeByMessage) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (child.WaitExit(kExitTimeout) == STILL_ACTIVE)
            std::printf("   note: %s did not exit after WM_CLOSE; ended\n", testsupport::Narrow(exe).c_str());
    }
    return launch;
}

struct Series {
    std::vector<double> ready, workingSet, peak;
    void Add(const Launch& l)
    {
        ready.push_back(l.readyMs);
        workingSet.push_back(l.workingSetKiB);
        peak.push_back(l.peakWorkingSetKiB);
    }
};

// The timed copy's phases: the starter's marks around its own.
Phases StartTimedCopy(const std::wstring& exe, const wchar_t* marksFile)
{
    const Launch launch = StartAndMeasure(exe, {marksFile}, L"HalvetorForm", ListFilled, true);
    return ReadPhases(marksFile, launch.startAt, launch.createdAt, launch.startAt + launch.readyMs);
}

int Run(int runs)
{
    const std::wstring halvetor = FullPath(BinDirectory() + L"..\\..\\Halvetor.exe");
    const std::wstring minimal = BinDirectory() + L"testprog.exe";
    const std::wstring styled = BinDirectory() + L"styled_testprog.exe";
    const std::wstring timedCopy = BinDirectory() + L"startup_phases.exe";
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring marksFile = std::wstring(temp) + L"halvetor_startup_phases_"
                                   + std::to_wstring(::GetCurrentProcessId()) + L".txt";

    auto startHalvetor = [&] { return StartAndMeasure(halvetor, {}, L"HalvetorForm", ListFilled, true); };
    auto startMinimal = [&] {
        return StartAndMeasure(
            minimal, {L"--window", L"Minimal window"}, L"HalvetorTestWindow", [](HWND) { return true; }, false);
    };
    // The same with visual styles: what loading the common controls 6 costs any program.
    auto startStyled = [&] {
        return StartAndMeasure(
            styled, {L"--window", L"Styled window"}, L"HalvetorTestWindow", [](HWND) { return true; }, false);
    };

    // One start each first, not counted: files into the cache, the desktop up.
    startMinimal();
    startStyled();
    startHalvetor();
    StartTimedCopy(timedCopy, marksFile.c_str());

    Series h, m, styledSeries;
    std::array<std::vector<double>, kMarkCount - 1> phases;
    std::vector<double> copyWhole;
    for (int run = 0; run < runs; ++run) {
        // Each program takes each place in a round in turn.
        for (int turn = 0; turn < 4; ++turn) {
            switch ((run + turn) % 4) {
            case 3:
                styledSeries.Add(startStyled());
                break;
            case 0:
                m.Add(startMinimal());
                break;
            case 1:
                h.Add(startHalvetor());
                break;
            case 2: {
                const Phases p = StartTimedCopy(timedCopy, marksFile.c_str());
                double whole = 0;
                for (size_t i = 0; i < p.size(); ++i) {
                    phases[i].push_back(p[i]);
                    whole += p[i];
                }
                copyWhole.push_back(whole);
                break;
            }
            }
        }
    }

    std::printf("2. Start-up (CreateProcess until the window is visible; for Halvetor with the list filled)\n");
    std::printf("   %d runs each, alternating, after one uncounted start each; medians\n", runs);
    std::printf("    %-28s %8.1f ms   (runs: %s)\n", "Halvetor.exe", Median(h.ready),
                RunsText(h.ready, "%.0f").c_str());
    std::printf("    %-28s %8.1f ms   (runs: %s)\n", "minimal (testprog.exe)", Median(m.ready),
                RunsText(m.ready, "%.0f").c_str());
    std::printf("    %-28s %8.1f ms   (runs: %s)\n", "minimal with visual styles", Median(styledSeries.ready),
                RunsText(styledSeries.ready, "%.0f").c_str());
    const double ratio = Median(h.ready) / Median(m.ready);
    std::printf("   ratio Halvetor/minimal: %.2f (goal <= 1.40: %s);  minimal with visual styles/minimal: %.2f\n",
                ratio, ratio <= 1.4 ? "met" : "not met", Median(styledSeries.ready) / Median(m.ready));

    const auto halvetorSize = FileSize(halvetor);
    const auto minimalSize = FileSize(minimal);
    std::printf("3. Footprint (working set %lu ms after the window is ready; medians of the runs above)\n", kSettle);
    std::printf("    %-28s %10s %12s %12s\n", "", "file", "working set", "peak");
    std::printf("    %-28s %7.1f KiB %8.0f KiB %8.0f KiB   (%llu bytes)\n", "Halvetor.exe",
                static_cast<double>(halvetorSize) / 1024, Median(h.workingSet), Median(h.peak), halvetorSize);
    std::printf("    %-28s %7.1f KiB %8.0f KiB %8.0f KiB   (%llu bytes)\n", "minimal (testprog.exe)",
                static_cast<double>(minimalSize) / 1024, Median(m.workingSet), Median(m.peak), minimalSize);
    std::printf("   ratios Halvetor/minimal: file %.2f, working set %.2f, peak %.2f\n",
                static_cast<double>(halvetorSize) / static_cast<double>(minimalSize),
                Median(h.workingSet) / Median(m.workingSet), Median(h.peak) / Median(m.peak));

    std::printf("4. Where Halvetor's start-up goes: startup_phases.exe takes Halvetor's start-up steps itself,\n"
                "   taking the time between them; started in the same rounds, fresh each time; medians of %d runs\n"
                "   (medians need not add up; share = of the copy's whole)\n",
                runs);
    const double whole = Median(copyWhole);
    for (size_t i = 0; i < phases.size(); ++i)
        std::printf("    %-44s %8.1f ms %5.1f %%   (runs: %s)\n", kPhaseNames[i], Median(phases[i]),
                    100 * Median(phases[i]) / whole, RunsText(phases[i], "%.1f").c_str());
    std::printf("    %-44s %8.1f ms           (runs: %s)\n", "whole, the timed copy", whole,
                RunsText(copyWhole, "%.0f").c_str());
    std::printf("   ratio timed copy/Halvetor.exe: %.2f\n", whole / Median(h.ready));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    return bench::Main("bench_startup", [runs] { return Run(runs); });
}
