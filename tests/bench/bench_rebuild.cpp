// The cost of filling the program list, in this process on a shown form,
// against the least any listing must do: enumerate the top-level
// windows and read their titles. Beside it the limit of today's way: that
// floor plus the owner's id asked of each titled window. All run in the same
// rounds, in rotating order, over a crowd of windows in other processes; a
// window of the crowd is retitled before each rebuild that counts, so that it
// finds one entry changed. The pieces and the alternatives say where the time
// goes; bench_shown times the real Halvetor.exe from outside.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/crowd.h"
#include "bench/timing.h"
#include "core/programs/entry_text.h"
#include "core/programs/program_list.h"
#include "ui/Unit1.h"
#include "ui/dropdown_width.h"
#include "ui/kit/application.h"
#include "win/support.h"

using namespace bench;

namespace {

constexpr int kWarmUp = 20;
constexpr int kRounds = 200;
constexpr int kTitleBuffer = 255;
constexpr double kGoal = 1.8;

// The floor plus the owner's id of each titled window, as the list needs it.
BOOL CALLBACK ReadTitleAndOwner(HWND window, LPARAM context)
{
    auto& owners = *reinterpret_cast<std::vector<DWORD>*>(context);
    wchar_t title[kTitleBuffer];
    if (::GetWindowTextW(window, title, kTitleBuffer) > 0) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(window, &id);
        owners.push_back(id);
    }
    return TRUE;
}

std::vector<DWORD> DistinctOwnersOfTitledWindows()
{
    std::vector<DWORD> owners;
    ::EnumWindows(ReadTitleAndOwner, reinterpret_cast<LPARAM>(&owners));
    std::vector<DWORD> distinct;
    std::unordered_set<DWORD> seen;
    for (DWORD id : owners)
        if (seen.insert(id).second)
            distinct.push_back(id);
    return distinct;
}

BOOL CALLBACK ReadTitleInternally(HWND window, LPARAM context)
{
    wchar_t title[kTitleBuffer];
    if (::InternalGetWindowText(window, title, kTitleBuffer) > 0)
        ++*reinterpret_cast<int*>(context);
    return TRUE;
}

// A listing built as proposed for the program list, timed beside it to show
// what it would cost: each title read with InternalGetWindowText, which asks
// no owner first; the owners of a thread's windows from one list of that
// thread's windows; each process's facts asked once, while a handle held to
// it keeps its id from going to another process.
class ProposedListing {
public:
    ProposedListing(core::ProcessList& list, bool ownersByThread) : list_(list), ownersByThread_(ownersByThread) {}

    core::ProgramList Build()
    {
        Collected collected;
        ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&collected));
        std::unordered_map<HWND, DWORD> owners;
        std::unordered_map<DWORD, Known> kept;
        core::ProgramList entries;
        entries.reserve(collected.titled.size());
        for (auto& [window, title] : collected.titled) {
            DWORD processId = 0;
            if (const auto found = owners.find(window); found != owners.end()) {
                processId = found->second;
            } else if (const DWORD thread = ::GetWindowThreadProcessId(window, &processId); thread && ownersByThread_) {
                ThreadWindows list{processId, &owners};
                ::EnumThreadWindows(thread, AddOwner, reinterpret_cast<LPARAM>(&list));
            }
            if (processId == 0)
                continue;
            auto known = kept.find(processId);
            if (known == kept.end()) {
                auto held = processes_.extract(processId);
                known = held ? kept.insert(std::move(held)).position
                             : kept.emplace(processId,
                                            Known{sys::UniqueProcess(::OpenProcess(SYNCHRONIZE, FALSE, processId)),
                                                  list_.Facts(processId)})
                                   .first;
            }
            const core::ProcessFacts& facts = known->second.facts;
            // The two system programs the list treats apart, only compared
            // here: the crowd has none.
            const std::wstring owner = core::FileNamePart(facts.imagePath);
            if (IsNamed(owner, L"dwm.exe") || IsNamed(owner, L"ApplicationFrameHost.exe"))
                continue;
            std::wstring text = core::EntryText(title, facts.imagePath);
            entries.push_back({std::move(title), std::move(text), {processId, facts.creationTime}});
        }
        processes_ = std::move(kept);
        return entries;
    }

private:
    struct Collected {
        std::vector<std::pair<HWND, std::wstring>> titled;
    };
    struct ThreadWindows {
        DWORD processId;
        std::unordered_map<HWND, DWORD>* owners;
    };
    struct Known {
        sys::UniqueProcess handle;
        core::ProcessFacts facts;
    };

    static BOOL CALLBACK Collect(HWND window, LPARAM context)
    {
        wchar_t title[kTitleBuffer];
        const int length = ::InternalGetWindowText(window, title, kTitleBuffer);
        if (length > 0)
            reinterpret_cast<Collected*>(context)->titled.emplace_back(
                window, std::wstring(title, static_cast<size_t>(length)));
        return TRUE;
    }
    static BOOL CALLBACK AddOwner(HWND window, LPARAM context)
    {
        auto& list = *reinterpret_cast<ThreadWindows*>(context);
        list.owners->emplace(window, list.processId);
        return TRUE;
    }
    static bool IsNamed(const std::wstring& name, const wchar_t* other)
    {
        return ::CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), other, -1, TRUE) == CSTR_EQUAL;
    }

    core::ProcessList& list_;
    bool ownersByThread_;
    std::unordered_map<DWORD, Known> processes_;
};

FILETIME CreationTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(process, &created, &exited, &kernel, &user);
    return created;
}

struct Step {
    const char* name;
    std::function<void()> run;
    std::function<void()> before; // untimed
    std::vector<double> times;
};

int Run()
{
    ui::kit::Application.Initialize();
    auto crowd = StartCrowd();

    // Windows, with its dialogs counted instead of shown.
    class Quiet : public sys::Dialogs {
    public:
        void ShowMessage(HWND, const std::wstring&, const std::wstring&) override { ++messages; }
        void ShowError(HWND, const std::wstring&, const std::wstring&) override { ++messages; }
        int messages = 0;
    } quiet;
    sys::WindowsSystem windows;
    sys::SystemProcesses processes;
    sys::DesktopWindows desktop;
    sys::WindowsScreen screen;
    const sys::System real = windows.Roles();
    const sys::System system{real.clock,    real.windows,        real.processes,     real.shell,
                             quiet,         real.taskbar,        real.foreground,    real.settings,
                             real.screen,   real.processControl, real.windowNotices, real.accessibleNames,
                             real.consoles, real.notifications};
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    // Shown and active, the focus in the list, as a user has it; showing
    // fills the list and stops the timer, so no tick comes here.
    form.Show(SW_SHOWNORMAL);
    const auto paint = [&] { ::RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); };
    std::vector<std::wstring> entries;
    for (int i = 0; i < form.CB1.ItemCount(); ++i)
        entries.push_back(form.CB1.ItemText(i));
    const std::vector<DWORD> owners = DistinctOwnersOfTitledWindows();
    const WindowCounts counts = ReadAllTitles();

    // Steps with their printed names; the first three make the ratios, the
    // rest say where the time goes. Names starting "alt:" are alternatives
    // the program does not use, timed to show what they would cost.
    ProposedListing proposed(processes, true), factsKept(processes, false);
    (void)factsKept.Build();
    const core::ProgramList proposedEntries = proposed.Build();
    bool proposedSame = proposedEntries.size() == form.Programs().size();
    for (size_t i = 0; proposedSame && i < proposedEntries.size(); ++i)
        proposedSame = proposedEntries[i].text == form.Programs()[i].text
                       && proposedEntries[i].process.id == form.Programs()[i].process.id;

    std::vector<Step> steps;
    auto add = [&](const char* name, std::function<void()> run, std::function<void()> before = {}) {
        steps.push_back({name, std::move(run), std::move(before), {}});
    };
    RetitledWindow retitled;
    auto fill = [&](bool redrawOff) {
        if (redrawOff)
            ::SendMessageW(form.CB1.Handle(), WM_SETREDRAW, FALSE, 0);
        form.CB1.Clear();
        for (const auto& e : entries)
            form.CB1.AddItem(e);
        if (redrawOff)
            ::SendMessageW(form.CB1.Handle(), WM_SETREDRAW, TRUE, 0);
    };
    // The same kind of box beside it, without the program's subclass.
    HWND plain = ::CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 123, 8,
                                   168, 200, form.Handle(), nullptr, nullptr, nullptr);
    ::SendMessageW(plain, WM_SETFONT, ::SendMessageW(form.CB1.Handle(), WM_GETFONT, 0, 0), FALSE);
    ::SendMessageW(plain, CB_SETITEMHEIGHT, 0, 14);
    auto fillPlain = [&](bool redrawOff) {
        if (redrawOff)
            ::SendMessageW(plain, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(plain, CB_RESETCONTENT, 0, 0);
        for (const auto& e : entries)
            ::SendMessageW(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
        if (redrawOff)
            ::SendMessageW(plain, WM_SETREDRAW, TRUE, 0);
    };
    fillPlain(false);
    auto eachProcess = [&](DWORD access, auto&& use) {
        for (DWORD id : owners) {
            HANDLE h = ::OpenProcess(access, FALSE, id);
            if (!h)
                continue;
            use(h);
            ::CloseHandle(h);
        }
    };
    add("floor: EnumWindows + GetWindowTextW", [] { (void)ReadAllTitles(); });
    add(
        "rebuild: ui::TForm1::NaplnCB, a title changed", [&] { form.NaplnCB(); }, [&] { retitled.Change(); });
    add("limit: floor + GetWindowThreadProcessId", [] {
        std::vector<DWORD> o;
        o.reserve(1024);
        ::EnumWindows(ReadTitleAndOwner, reinterpret_cast<LPARAM>(&o));
    });
    add("ui::TForm1::NaplnCB, nothing changed", [&] { form.NaplnCB(); });
    add("alt: NaplnCB as it was: all refilled and measured", [&] {
        const core::ProgramList all = core::ReadProgramList(desktop, processes).entries;
        {
            ui::kit::ComboUpdate update(form.CB1);
            form.CB1.Clear();
            for (const auto& e : all)
                form.CB1.AddItem(e.text);
        }
        form.CB1.SetItemIndex(0);
        core::MeasuredWidths everyOne;
        ui::FitDropDownWidth(form.CB1, all, form.Dpi(), screen, everyOne);
    });
    add("the paint after a rebuild (RDW_UPDATENOW)", paint, [&] {
        paint(); // what other steps left to paint
        retitled.Change();
        form.NaplnCB();
    });
    add("ReadProgramList", [&] { (void)core::ReadProgramList(desktop, processes); });
    add("  NtQuerySystemInformation, all processes", [] {
        std::vector<BYTE> buffer(256 * 1024);
        ULONG needed = 0;
        ::NtQuerySystemInformation(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    });
    add("alt: SystemProcesses::Facts, once per process", [&] {
        for (DWORD id : owners)
            (void)processes.Facts(id);
    });
    add("alt:   of it OpenProcess + CloseHandle",
        [&] { eachProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, [](HANDLE) {}); });
    add("  CB_RESETCONTENT + CB_ADDSTRING each entry", [&] { fill(false); });
    add("FitDropDownWidth, every entry measured", [&] {
        core::MeasuredWidths everyOne;
        ui::FitDropDownWidth(form.CB1, form.Programs(), form.Dpi(), screen, everyOne);
    });
    add("  CB_GETLBTEXTLEN + CB_GETLBTEXT each entry", [&] {
        for (int i = 0, n = form.CB1.ItemCount(); i < n; ++i)
            (void)form.CB1.ItemText(i);
    });
    add("  GetTextExtentPoint32W each entry", [&] {
        HWND box = form.CB1.Handle();
        HDC dc = ::GetDC(box);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
        for (const auto& e : entries) {
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, e.c_str(), static_cast<int>(e.size()), &extent);
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(box, dc);
    });
    add("alt: CB_ADDSTRING each entry, WM_SETREDRAW off", [&] { fill(true); });
    add("alt: CB_ADDSTRING each entry, no subclass", [&] { fillPlain(false); });
    add("alt: the same with WM_SETREDRAW off", [&] { fillPlain(true); });
    add("alt: CB_GETLBTEXT... each entry, no subclass", [&] {
        for (int i = 0, n = static_cast<int>(::SendMessageW(plain, CB_GETCOUNT, 0, 0)); i < n; ++i) {
            const auto length = ::SendMessageW(plain, CB_GETLBTEXTLEN, i, 0);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            ::SendMessageW(plain, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        }
    });
    add("alt: QueryFullProcessImageNameW + times", [&] {
        eachProcess(PROCESS_QUERY_LIMITED_INFORMATION, [](HANDLE h) {
            wchar_t path[MAX_PATH];
            DWORD size = MAX_PATH;
            ::QueryFullProcessImageNameW(h, 0, path, &size);
            (void)CreationTime(h);
        });
    });
    add("alt: OpenProcess + GetProcessTimes only",
        [&] { eachProcess(PROCESS_QUERY_LIMITED_INFORMATION, [](HANDLE h) { (void)CreationTime(h); }); });
    add("alt: CB_INITSTORAGE, then as Halvetor fills", [&] {
        ui::kit::ComboUpdate update(form.CB1);
        form.CB1.Clear();
        ::SendMessageW(form.CB1.Handle(), CB_INITSTORAGE, entries.size(), 64 * sizeof(wchar_t) * entries.size());
        for (const auto& e : entries)
            form.CB1.AddItem(e);
    });
    add("alt: floor, titles by InternalGetWindowText", [] {
        int titled = 0;
        ::EnumWindows(ReadTitleInternally, reinterpret_cast<LPARAM>(&titled));
    });
    add("alt: the proposed listing (ProposedListing)", [&] { (void)proposed.Build(); });
    add("alt:   the same with an owner asked per window", [&] { (void)factsKept.Build(); });

    // Every step leaves the box filled with the same entries, so the order
    // can rotate: each step runs first, second, ... equally often.
    const double started = NowMicroseconds();
    for (int round = 0; round < kWarmUp + kRounds; ++round) {
        for (size_t k = 0; k < steps.size(); ++k) {
            Step& step = steps[(k + static_cast<size_t>(round)) % steps.size()];
            if (step.before)
                step.before();
            const double start = NowMicroseconds();
            step.run();
            const double took = NowMicroseconds() - start;
            if (round >= kWarmUp)
                step.times.push_back(took);
        }
    }
    const double seconds = (NowMicroseconds() - started) / 1e6;

    const double floor = Median(steps[0].times);
    const double rebuild = Median(steps[1].times);
    const double limit = Median(steps[2].times);
    const double ratio = rebuild / floor;
    std::printf("1. Rebuild cost (medians per rebuild of %d rounds after %d warm-up, %.0f s)\n", kRounds, kWarmUp,
                seconds);
    std::printf("   %d processes x (%d titled + %d untitled windows): %d top-level windows, %d titled, "
                "%zu entries from %zu processes\n",
                kCrowdProcesses, kCrowdTitledEach, kCrowdUntitledEach, counts.windows, counts.titled, entries.size(),
                owners.size());
    for (int k = 0; k < 3; ++k)
        std::printf("    %-48s %9.1f us  (p10 %.1f, p90 %.1f)\n", steps[k].name, Median(steps[k].times),
                    Percentile(steps[k].times, 0.1), Percentile(steps[k].times, 0.9));
    std::printf("   ratio rebuild/floor: %.2f  (goal <= %.2f: %s)\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
    std::printf("   ratio limit/floor: %.2f;  rebuild/limit: %.2f\n", limit / floor, rebuild / limit);
    std::printf("   where the time goes (each piece timed alone in the same rounds; x = times the floor):\n");
    for (size_t k = 3; k < steps.size(); ++k) {
        const double median = Median(steps[k].times);
        std::printf("    %-48s %9.1f us  %5.2fx\n", steps[k].name, median, median / floor);
    }
    const auto perEntry = [&](const char* name) {
        for (const Step& step : steps)
            if (std::string(step.name) == name)
                return Median(step.times) / static_cast<double>(entries.size());
        return 0.0;
    };
    std::printf("   the list box's own work per entry: %.2f us added with redraw off as Halvetor adds them, %.2f us "
                "with redraw on\n",
                perEntry("alt: CB_ADDSTRING each entry, WM_SETREDRAW off"),
                perEntry("  CB_RESETCONTENT + CB_ADDSTRING each entry"));
    std::printf("   the proposed listing gives %s entries as ReadProgramList\n", proposedSame ? "the same" : "OTHER");
    if (quiet.messages)
        std::printf("   note: the list reported %d failures while filling\n", quiet.messages);
    return 0;
}

} // namespace

int main()
{
    return bench::Main("bench_rebuild", Run);
}
