// A process the list asked about is held open only while it runs: a pool
// wait on each tells the window of its exit, whatever loop runs the window's
// messages then, and the window lets it go, with no refresh. On Windows a
// handle held to an exited process keeps its object, and its exe can't be
// deleted or replaced meanwhile.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <functional>
#include <vector>

#include "system/window_messages.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"
#include "ui/kit/form.h"
#include "win/support.h"

namespace {

using testsupport::ChildProcess;
using testsupport::StartTestProgram;

// Should the loop never come to what the test waits for, this ends it
// instead of the test hanging.
bool loopTimedOut = false;
void CALLBACK LoopGuard(HWND, UINT, UINT_PTR, DWORD)
{
    loopTimedOut = true;
    ::PostQuitMessage(0);
}

// Runs the real message loop of a form until something in it asks to quit,
// or the time has passed; false then.
bool RunLoop(ui::kit::TForm& form, UINT ms = 10'000)
{
    loopTimedOut = false;
    const UINT_PTR guard = ::SetTimer(nullptr, 0, ms, LoopGuard);
    ui::kit::Application.Run(form);
    ::KillTimer(nullptr, guard);
    return !loopTimedOut;
}

// Whether a process object with this id is still there: only a handle keeps
// one that has exited.
bool ProcessObjectExists(DWORD id)
{
    const sys::UniqueProcess process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    return process || ::GetLastError() != ERROR_INVALID_PARAMETER;
}

void CALLBACK QuitNow(HWND, UINT, UINT_PTR, DWORD)
{
    ::PostQuitMessage(0);
}

// A bare window that lets go of the exited processes as Halvetor's does,
// and counts what its message loop hands it.
class WaitingForm : public ui::kit::TForm {
public:
    WaitingForm(const sys::System& system, core::ProcessList& processes)
        : TForm(system.screen, system.dialogs, L"Waiting form"), processes_(processes)
    {
        CreateOptions options;
        options.caption = L"Waiting form";
        options.clientWidth = 100;
        options.clientHeight = 50;
        options.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        CreateForm(::GetModuleHandleW(nullptr), options);
        processes_.TellExitsTo(reinterpret_cast<std::uintptr_t>(Handle()), sys::kProcessExitedMessage);
    }
    ~WaitingForm() override { processes_.TellExitsTo(0, 0); }
    void OnAfterMessage() override { ++afterMessages; }

    int afterMessages = 0;
    int exitNotices = 0;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == sys::kProcessExitedMessage) {
            ++exitNotices;
            processes_.LetGoOfExited();
            return 0;
        }
        return TForm::HandleMessage(message, wParam, lParam);
    }

private:
    core::ProcessList& processes_;
};

// The loop hands on every message and looks at the deadline after each;
// with nothing to do it waits for the next, a timer's among them.
TEST(MessageLoop, HandsOnEachMessageAndLooksAfterEach)
{
    testsupport::FakeSystem system;
    WaitingForm form(system, system.processes);
    std::thread poster([&] {
        ::Sleep(50);
        ::PostMessageW(form.Handle(), WM_NULL, 0, 0);
    });
    const UINT_PTR quit = ::SetTimer(nullptr, 0, 200, QuitNow);
    EXPECT_TRUE(RunLoop(form)) << "the loop did not come back within 10 s";
    ::KillTimer(nullptr, quit);
    poster.join();
    EXPECT_GE(form.afterMessages, 2) << "a posted message and a timer's";
}

// Under Wine a process object goes a moment after its last handle: whether
// those watched are gone is looked at now and then while the loop runs.
std::vector<DWORD> watchedIds;
void CALLBACK QuitOnceGone(HWND, UINT, UINT_PTR, DWORD)
{
    if (std::none_of(watchedIds.begin(), watchedIds.end(), ProcessObjectExists))
        ::PostQuitMessage(0);
}

// Runs the form's message loop until the processes are let go; false after 10 s.
bool RunUntilGone(ui::kit::TForm& form, const std::vector<DWORD>& ids)
{
    watchedIds = ids;
    const UINT_PTR look = ::SetTimer(nullptr, 0, 50, QuitOnceGone);
    const bool gone = RunLoop(form);
    ::KillTimer(nullptr, look);
    return gone;
}

// Ends a program from outside, as a user or an updater would, and waits
// until it has exited; only what Halvetor holds keeps it then.
void EndFromOutside(std::optional<ChildProcess>& child)
{
    ::TerminateProcess(child->Handle(), 3);
    ASSERT_EQ(3u, child->WaitExit(10'000));
    child.reset();
}

// A listed program that exits is let go by the message loop, without a
// refresh, whether a countdown runs or not, shown or minimised; the
// countdown then ends nothing in its place.
TEST(HeldProcesses, AListedProgramThatExitsIsLetGoWithoutARefresh)
{
    const testsupport::ScratchKey timeKey(L"Software\\HalvetorTests\\Exit" + std::to_wstring(::GetCurrentProcessId()));
    struct Case {
        const char* what;
        bool countdown;
        int show;
    } cases[] = {
        {"no countdown, hidden", false, SW_HIDE},
        {"a countdown on it, minimised", true, SW_SHOWMINNOACTIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ChildProcess> child = StartTestProgram({L"--window", L"Exits while listed"});
        const DWORD id = child->Id();
        testsupport::FakeSystem system;
        system.timeKey = timeKey;
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        form.FormShow();
        ASSERT_TRUE(form.Programs().size() > 0);
        if (c.countdown) {
            const auto& entries = form.Programs();
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const core::ProgramEntry& e) { return e.process.id == id; });
            ASSERT_NE(entries.end(), entry);
            form.CB1.SetItemIndex(static_cast<int>(entry - entries.begin()));
            form.CB1Change();
            form.DateTimePicker1.SetTime(60'000);
            form.BitBtn1Click();
            ASSERT_TRUE(form.CountdownState().Running());
        }
        ::ShowWindow(form.Handle(), c.show);

        EndFromOutside(child);
        ASSERT_TRUE(ProcessObjectExists(id)) << "not held after the listing";
        EXPECT_TRUE(RunUntilGone(form, {id})) << "still held after 10 s of the message loop";
        EXPECT_FALSE(system.processes.real.Known().contains(id));

        if (c.countdown) {
            EXPECT_TRUE(form.CountdownState().Running());
            system.SetClockMs(60'000);
            form.AfterMessage();
            EXPECT_FALSE(form.CountdownState().Running());
            EXPECT_EQ(1, system.terminations);
            EXPECT_TRUE(system.messages.empty());
        }
    }
}

// Windows as the test tells it: one titled window, "Report", of process 40,
// and a process 40 that exits and whose id Windows then gives to a newer
// program, with a window of the same title. Its exit is told as the real
// processes tell it: a notice posted to the window.
class ReusedId : public core::WindowList, public core::ProcessList {
public:
    static constexpr core::ProcessId kId = 40;
    static constexpr core::WindowId kWindow = 1;
    core::TitledWindows Titled(const std::vector<core::ProcessId>&) override
    {
        return {{{kWindow, L"Report", kId, std::nullopt}}, true};
    }
    core::WindowDetails Details(core::WindowId) override { return {}; }
    core::WindowState State(core::WindowId window) override
    {
        core::WindowState state;
        state.window = window;
        state.exists = state.visible = true;
        state.owner = kId;
        return state;
    }
    std::vector<core::WindowState> TopLevelOf(core::ProcessId) override { return {State(kWindow)}; }
    bool AskToClose(core::WindowId window) override
    {
        asked.push_back(window);
        Exit(); // it closes as asked
        return true;
    }

    core::ProcessTable Known() override { return held ? core::ProcessTable{{kId, Facts()}} : core::ProcessTable{}; }
    core::ProcessFacts Facts(core::ProcessId) override
    {
        held = true;
        return Facts();
    }
    core::EndAccess Access(core::ProcessId) override { return {0, true, created}; }
    core::RunState Watch(const core::ProcessIdentity& process) override
    {
        watched.push_back(process);
        return running && core::SameProcess(process, {kId, created}) ? core::RunState::Running : core::RunState::Gone;
    }
    core::EndResult Terminate(const core::ProcessIdentity& process) override
    {
        ended.push_back(process);
        return {core::EndStage::Ended};
    }
    void TellExitsTo(std::uintptr_t to, std::uint32_t message) override
    {
        window_ = reinterpret_cast<HWND>(to);
        message_ = message;
    }
    void LetGoOfExited() override
    {
        if (exited && held) {
            held = false;
            ::PostQuitMessage(0);
        }
    }

    // The first process exits, and a newer one, made at 901, gets its id.
    void ExitAndReuse()
    {
        Exit();
        running = true;
        created = 901;
    }

    std::uint64_t created = 900;
    bool held = false;
    bool running = true; // a process with its id runs
    bool exited = false; // the one listed
    std::vector<core::WindowId> asked;
    std::vector<core::ProcessIdentity> watched, ended;

private:
    core::ProcessFacts Facts() const { return {L"C:\\Tools\\report.exe", created}; }
    void Exit()
    {
        running = false;
        exited = true;
        ::PostMessageW(window_, message_, 0, 0);
    }
    HWND window_ = nullptr;
    UINT message_ = 0;
};

// A countdown's target that exits is let go at once, and its id may then go
// to a newer program, even one with a window of the same title: a refresh
// selects nothing, and at zero nothing is asked or ended. While it runs it
// stays the target, asked to close at zero as the one listed.
TEST(HeldProcesses, ACountdownsTargetIsNeverANewerProgramWithItsId)
{
    const testsupport::ScratchKey timeKey(L"Software\\HalvetorTests\\Reuse" + std::to_wstring(::GetCurrentProcessId()));
    for (const bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "exited, its id reused" : "running on");
        ReusedId windows;
        testsupport::FakeSystem system;
        system.timeKey = timeKey;
        system.windowsRole = &windows;
        system.processesRole = &windows;
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        form.FormShow();
        ASSERT_EQ(0, form.CB1.ItemIndex());
        form.DateTimePicker1.SetTime(60'000);
        form.BitBtn1Click();
        ASSERT_TRUE(form.CountdownState().Running());

        if (reused) {
            windows.ExitAndReuse();
            EXPECT_TRUE(RunLoop(form)) << "not let go after 10 s of the message loop";
        }
        form.NaplnCB();
        EXPECT_EQ(reused ? -1 : 0, form.CB1.ItemIndex());
        system.SetClockMs(60'000);
        form.AfterMessage();
        EXPECT_FALSE(form.CountdownState().Running());
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 5000));
        EXPECT_TRUE(windows.ended.empty());
        EXPECT_EQ(reused ? 0u : 1u, windows.asked.size());
        if (!reused) {
            ASSERT_FALSE(windows.watched.empty());
            EXPECT_EQ(900u, windows.watched[0].creationTime.value_or(0));
        }
        EXPECT_EQ(1, system.terminations);
    }
}

// A process started suspended: as many as a crowd of programs, cheaply.
// Ended when this goes.
struct SuspendedProgram {
    SuspendedProgram()
    {
        const std::wstring exe = testsupport::BinDirectory() + L"testprog.exe";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        const PROCESS_INFORMATION started = testsupport::CreateTestProcess(exe, {}, CREATE_SUSPENDED, startup);
        ::CloseHandle(started.hThread);
        process.reset(started.hProcess);
        id = started.dwProcessId;
    }
    SuspendedProgram(SuspendedProgram&&) = default;
    ~SuspendedProgram()
    {
        if (process) {
            ::TerminateProcess(process.get(), 99);
            ::WaitForSingleObject(process.get(), 5000);
        }
    }
    // Ends it from outside; once it has exited only what others hold keeps it.
    void End()
    {
        ::TerminateProcess(process.get(), 3);
        ::WaitForSingleObject(process.get(), 10'000);
        process.reset();
    }

    sys::UniqueProcess process;
    DWORD id = 0;
};

// What is held of the programs that exited, and only that, is let go,
// however many are held: more than one wait of the message loop's could take.
void ExpectHeldExactlyTheRunning(sys::SystemProcesses& real, const std::vector<SuspendedProgram>& started,
                                 const std::vector<DWORD>& ended)
{
    const core::ProcessTable known = real.Known();
    std::vector<DWORD> wrong;
    for (const SuspendedProgram& program : started)
        if (known.contains(program.id) == (std::count(ended.begin(), ended.end(), program.id) > 0))
            wrong.push_back(program.id);
    EXPECT_EQ(std::vector<DWORD>{}, wrong) << "let go, or held, against what exited";
}

// The test's own doings while the window's messages go through a loop that
// is not Halvetor's: a message box's, or a move's.
struct ModalScene {
    std::vector<DWORD> ids; // let go of these, and then end the loop
    std::function<void()> endLoop;
    bool gone = false;
    std::atomic<DWORD> started{0}; // when they exited; 0 until then
    DWORD tookMs = 0;
};
ModalScene* scene = nullptr;

void CALLBACK LookWhetherLetGo(HWND, UINT, UINT_PTR, DWORD)
{
    if (!scene || scene->gone || scene->started == 0)
        return;
    if (std::none_of(scene->ids.begin(), scene->ids.end(), ProcessObjectExists)
        || ::GetTickCount() - scene->started > 5000) {
        scene->gone = std::none_of(scene->ids.begin(), scene->ids.end(), ProcessObjectExists);
        scene->tookMs = ::GetTickCount() - scene->started;
        scene->endLoop();
    }
}

// A message box owned by the window, or a move of the window, is a loop of
// its own that never runs Halvetor's: an exit is told in it all the same, and
// what was held of the program is let go within about two seconds, also
// with more held than one wait could take.
TEST(HeldProcesses, AProgramThatExitsWhileAModalLoopRunsIsLetGo)
{
    enum class Loop { MessageBox, Move };
    const struct {
        const char* what;
        Loop loop;
        size_t held;
    } cases[] = {
        {"a message box, one program held", Loop::MessageBox, 1},
        {"a message box, more held than one wait takes", Loop::MessageBox, 70},
        {"a move of the window", Loop::Move, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SuspendedProgram> started(c.held);
        testsupport::FakeSystem system;
        sys::SystemProcesses& real = system.processes.real;
        WaitingForm form(system, real);
        ::ShowWindow(form.Handle(), SW_SHOWNORMAL);
        for (const SuspendedProgram& program : started)
            ASSERT_TRUE(real.Facts(program.id).creationTime.has_value());
        // The last one held exits from outside, as a user or an updater ends it.
        const std::vector<DWORD> ended{started.back().id};

        ModalScene here;
        here.ids = ended;
        const wchar_t title[] = L"A message of Halvetor's";
        here.endLoop = [&] {
            if (c.loop == Loop::MessageBox)
                ::PostMessageW(::FindWindowW(nullptr, title), WM_CLOSE, 0, 0);
            else
                ::PostMessageW(form.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        };
        scene = &here;
        const UINT_PTR look = ::SetTimer(nullptr, 0, 50, LookWhetherLetGo);
        std::thread outside([&] {
            ::Sleep(200);
            started.back().End();
            here.started = ::GetTickCount();
        });
        if (c.loop == Loop::MessageBox)
            ::MessageBoxW(form.Handle(), L"Shown while a program exits", title, MB_OK);
        else
            ::SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MOVE, 0);
        outside.join();
        ::KillTimer(nullptr, look);
        scene = nullptr;

        EXPECT_TRUE(here.gone) << "still held " << here.tookMs << " ms after it exited";
        EXPECT_LE(here.tookMs, 2000u);
        EXPECT_GE(form.exitNotices, 1);
        ExpectHeldExactlyTheRunning(real, started, ended);
    }
}

// A program ended by force that the list never asked about (one started in
// a console during the grace) is held from the force on: its exit is told
// as it happens, with nobody asking, and it is let go. Unheld, one that no
// look could hold would be seen gone only when the forced ends' wait ran
// out, and Halvetor would close that much later.
TEST(HeldProcesses, AProgramEndedByForceIsToldGoneAsItExits)
{
    SuspendedProgram program;
    testsupport::FakeSystem system;
    sys::SystemProcesses& real = system.processes.real;
    WaitingForm form(system, real);
    ASSERT_FALSE(real.Known().contains(program.id));
    const core::EndAccess access = real.Access(program.id);
    ASSERT_TRUE(access.creationTime.has_value());
    ASSERT_EQ(core::EndStage::Ended, real.Terminate({program.id, access.creationTime}).stage);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return form.exitNotices > 0; }, 2000))
        << "no exit told within 2 s of the force";
    EXPECT_FALSE(real.Known().contains(program.id)) << "still held after its exit was told";
}

// Nobody exiting costs nothing: no look at the held processes now and then,
// however many are held. The process takes next to no time while its loop
// waits, with more held than one wait of the loop's could take.
TEST(HeldProcesses, NothingRunsWhileNoHeldProgramExits)
{
    std::vector<SuspendedProgram> started(70);
    testsupport::FakeSystem system;
    sys::SystemProcesses& real = system.processes.real;
    WaitingForm form(system, real);
    for (const SuspendedProgram& program : started)
        ASSERT_TRUE(real.Facts(program.id).creationTime.has_value());
    const auto cpuMs = [] {
        FILETIME created{}, exited{}, kernel{}, user{};
        ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
        const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
        return (ticks(kernel) + ticks(user)) / 10'000;
    };
    const std::uint64_t before = cpuMs();
    const UINT_PTR quit = ::SetTimer(nullptr, 0, 3000, QuitNow);
    EXPECT_TRUE(RunLoop(form));
    ::KillTimer(nullptr, quit);
    const std::uint64_t spent = cpuMs() - before;
    // A look each second at 70 would take little; one that spins, all of it.
    EXPECT_LT(spent, 300u) << "the process ran " << spent << " ms in 3 s of idling";
    EXPECT_EQ(0, form.exitNotices);
    ExpectHeldExactlyTheRunning(real, started, {});
}

// A state as a failure message says it.
const char* Said(core::RunState state)
{
    switch (state) {
    case core::RunState::Running:
        return "Running";
    case core::RunState::Gone:
        return "Gone";
    case core::RunState::Unknown:
        return "Unknown";
    }
    return "?";
}

// A program that has exited is gone, although a handle still keeps its
// object (here the test's own, as a parent's or a virus scanner's would).
// The list holds only a process it can name and wait on, and looks at any
// other anew each time it is watched: a wait on a handle opened without
// SYNCHRONIZE fails, on Windows and under Wine alike. Each program runs
// suspended until it is ended from outside.
TEST(WatchedProcesses, AProgramThatHasExitedIsGoneWhileAHandleStillKeepsIt)
{
    const struct {
        const char* what;
        const wchar_t* securityDescriptor; // SDDL; null for the default
    } cases[] = {
        // On Windows an exited process may be named no more (its image goes
        // with its address space) and is in no snapshot: the list can't
        // hold it and looks. Wine names it, and the list holds it.
        {"a program of the user's", nullptr},
        // Refuses SYNCHRONIZE to everyone: never held, on Windows or under Wine.
        {"a program that allows no wait", L"D:(D;;0x100000;;;WD)(A;;0x1fffff;;;WD)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sys::UniqueHandle<sys::NullTraits<PSECURITY_DESCRIPTOR, ::LocalFree>> descriptor;
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
        if (c.securityDescriptor) {
            ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(c.securityDescriptor, SDDL_REVISION_1,
                                                                               descriptor.put(), nullptr));
            attributes.lpSecurityDescriptor = descriptor.get();
        }
        const std::wstring exe = testsupport::BinDirectory() + L"testprog.exe";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(::CreateProcessW(exe.c_str(), nullptr, c.securityDescriptor ? &attributes : nullptr, nullptr, FALSE,
                                     CREATE_SUSPENDED, nullptr, nullptr, &startup, &started))
            << testsupport::SystemErrorText(::GetLastError());
        const sys::UniqueProcess kept(started.hProcess); // all rights: its creator's handle
        const sys::UniqueKernelHandle thread(started.hThread);
        // Ended also when an ASSERT leaves early, before its handle closes.
        const struct Ended {
            HANDLE process;
            ~Ended() { ::TerminateProcess(process, 99); }
        } ended{kept.get()};
        FILETIME created{}, exited{}, kernel{}, user{};
        ASSERT_TRUE(::GetProcessTimes(kept.get(), &created, &exited, &kernel, &user));
        const core::ProcessIdentity identity{started.dwProcessId,
                                             (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime};
        if (c.securityDescriptor) {
            EXPECT_FALSE(
                sys::UniqueProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, identity.id)))
                << "a handle that can wait on it is given: the list would hold it";
            EXPECT_TRUE(sys::UniqueProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, identity.id)));
        }
        {
            sys::SystemProcesses whileItRuns;
            EXPECT_STRNE("Gone", Said(whileItRuns.Watch(identity))) << "while it runs";
        }

        ::TerminateProcess(kept.get(), 3);
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(kept.get(), 10'000));
        sys::SystemProcesses processes;
        EXPECT_STREQ("Gone", Said(processes.Watch(identity)));
        EXPECT_STREQ("Gone", Said(processes.Watch(identity))) << "looked at again";
    }
}

// The listed program exited and Windows gave its id to a newer one, which a
// listing then held: the held process is not the listed one, and the listed
// one is Gone. The creation time tells them apart, held or not.
TEST(HeldProcesses, AHeldIdWhoseProcessHasAnotherCreationTimeIsGone)
{
    SuspendedProgram program;
    sys::SystemProcesses real;
    const std::optional<std::uint64_t> created = real.Facts(program.id).creationTime;
    ASSERT_TRUE(created.has_value());
    ASSERT_TRUE(real.Known().contains(program.id)) << "not held";
    const struct {
        const char* what;
        std::optional<std::uint64_t> listed;
        core::RunState state;
    } cases[] = {
        {"the one listed", created, core::RunState::Running},
        {"an older program listed with its id", *created - 10'000'000, core::RunState::Gone},
        {"listed without a creation time: the id decides", std::nullopt, core::RunState::Running},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Said(c.state), Said(real.Watch({program.id, c.listed}))) << c.what;
    EXPECT_TRUE(real.Known().contains(program.id)) << "let go while it runs";
}

// A held process's wait leaves the table of live waits as the process is
// let go, however that comes: its exit told, its exit found by a look, held
// anew, or the list gone. None is left for a late callback to find, and the
// table doesn't grow with every process ever held.
TEST(HeldProcesses, EveryWaitLeavesTheLiveOnesAsItsProcessIsLetGo)
{
    const auto live = [] { return sys::SystemProcesses::LiveExitWaitCount(); };
    const size_t before = live();
    {
        std::vector<SuspendedProgram> started(4);
        sys::SystemProcesses real;
        std::vector<core::ProcessIdentity> held;
        for (const SuspendedProgram& program : started) {
            held.push_back({program.id, real.Facts(program.id).creationTime});
            ASSERT_TRUE(held.back().creationTime.has_value());
        }
        EXPECT_EQ(before + 4, live());

        started[0].End();
        EXPECT_TRUE(testsupport::PumpUntil(
            [&] {
                real.LetGoOfExited();
                return !real.Known().contains(held[0].id);
            },
            5000))
            << "its exit was not told within 5 s";
        EXPECT_EQ(before + 3, live()) << "its exit told";

        started[1].End();
        EXPECT_STREQ("Gone", Said(real.Watch(held[1])));
        EXPECT_EQ(before + 2, live()) << "its exit found by a look";

        real.Facts(held[2].id);
        EXPECT_EQ(before + 2, live()) << "asked again, and held anew";
    }
    EXPECT_EQ(0u, live()) << "no process is held, yet waits are live";
}

// What a user of Windows meets: a program that exits can be deleted (or
// replaced by its updater) while Halvetor runs, without a refresh.
std::wstring copyToDelete;
bool copyDeleted = false;
void CALLBACK TryToDelete(HWND, UINT, UINT_PTR, DWORD)
{
    if (::DeleteFileW(copyToDelete.c_str())) {
        copyDeleted = true;
        ::PostQuitMessage(0);
    }
}

TEST(HeldProcessesOnWindows, AListedProgramsExeCanBeDeletedSoonAfterItExits)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: under Wine a handle to an exited process keeps nothing of its exe";
    const std::wstring name = L"exit_copy_" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    copyToDelete = testsupport::BinDirectory() + name;
    const testsupport::ScratchFile copy(copyToDelete);
    ASSERT_TRUE(::CopyFileW((testsupport::BinDirectory() + L"testprog.exe").c_str(), copyToDelete.c_str(), FALSE));
    {
        std::optional<ChildProcess> child = StartTestProgram({L"--window", L"Deleted once it exits"}, name);
        testsupport::FakeSystem system;
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        form.FormShow();
        const auto& entries = form.Programs();
        ASSERT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const core::ProgramEntry& e) { return e.process.id == child->Id(); }));
        EXPECT_FALSE(::DeleteFileW(copyToDelete.c_str())) << "a running program's exe was deleted";

        EndFromOutside(child);
        copyDeleted = false;
        const UINT_PTR attempts = ::SetTimer(nullptr, 0, 100, TryToDelete);
        RunLoop(form, 3000);
        ::KillTimer(nullptr, attempts);
    }
    EXPECT_TRUE(copyDeleted) << "its exe could not be deleted within 3 s of its exit";
}

} // namespace
