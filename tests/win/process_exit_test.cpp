// A process the list asked about is held open only while it runs: the message
// loop waits on the held processes beside its messages and lets each go as it
// exits, with no refresh. On Windows a handle held to an exited process keeps
// its object, and its exe can't be deleted or replaced meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "system/loop_waits.h"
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
bool RunLoop(platform::TForm& form, UINT ms = 10'000)
{
    loopTimedOut = false;
    const UINT_PTR guard = ::SetTimer(nullptr, 0, ms, LoopGuard);
    platform::Application.Run(form);
    ::KillTimer(nullptr, guard);
    return !loopTimedOut;
}

// Whether a process object with this id is still there: only a handle keeps
// one that has exited.
bool ProcessObjectExists(DWORD id)
{
    const platform::UniqueProcess process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    return process || ::GetLastError() != ERROR_INVALID_PARAMETER;
}

std::vector<platform::UniqueKernelHandle> ManualResetEvents(size_t count)
{
    std::vector<platform::UniqueKernelHandle> events;
    for (size_t i = 0; i < count; ++i)
        events.emplace_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return events;
}

std::vector<HANDLE> Raw(const std::vector<platform::UniqueKernelHandle>& owned)
{
    std::vector<HANDLE> raw;
    for (const auto& handle : owned)
        raw.push_back(handle.get());
    return raw;
}

// What the loop was told, and what it was given to wait on.
class RecordedWaits : public platform::LoopWaits {
public:
    platform::LoopWait Waits() override
    {
        ++asked;
        return {handles, timeoutMs};
    }
    void Woken(std::optional<size_t> signalled) override
    {
        woken.push_back(signalled);
        if (quitWhenWoken)
            ::PostQuitMessage(0);
    }
    std::vector<HANDLE> handles;
    DWORD timeoutMs = INFINITE;
    bool quitWhenWoken = true;
    int asked = 0;
    std::vector<std::optional<size_t>> woken;
};

// A bare window whose loop waits on what the test gives it; a message of
// the test's own ends the loop.
class WaitingForm : public platform::TForm {
public:
    static constexpr UINT kQuit = WM_APP + 1;
    explicit WaitingForm(const platform::System& system) : TForm(system)
    {
        CreateOptions options;
        options.caption = L"Waiting form";
        options.clientWidth = 100;
        options.clientHeight = 50;
        options.style = WS_OVERLAPPED | WS_CAPTION;
        CreateForm(::GetModuleHandleW(nullptr), options);
    }
    platform::LoopWaits* Waits() override { return waitsFrom; }
    void AfterMessage() override { ++afterMessages; }

    RecordedWaits waits;
    platform::LoopWaits* waitsFrom = &waits;
    int afterMessages = 0;
    std::vector<UINT> handled;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kQuit || message == WM_TIMER) {
            handled.push_back(message);
            ::PostQuitMessage(0);
            return 0;
        }
        return TForm::HandleMessage(message, wParam, lParam);
    }
};

// The loop waits on what the form gives it beside the messages, and the
// messages keep their way: a handle signalled is passed back by its place, a
// time run out with none, and a message or a due timer wakes the loop while
// nothing is signalled, each message followed by the look at the deadline.
TEST(MessageLoop, WaitsOnTheFormsHandlesBesideItsMessages)
{
    testsupport::FakeSystem system;
    struct Case {
        const char* what;
        std::vector<size_t> signalled; // of three handles
        DWORD timeoutMs;
        UINT message; // posted, or a timer set, before the loop runs; 0 for none
        std::vector<std::optional<size_t>> woken;
        std::vector<UINT> handled;
    } cases[] = {
        {"the second handle signalled", {1}, INFINITE, 0, {1}, {}},
        {"the last handle signalled", {2}, INFINITE, 0, {2}, {}},
        {"the time ran out", {}, 20, 0, {std::nullopt}, {}},
        {"a message posted while nothing is signalled", {}, INFINITE, WaitingForm::kQuit, {},
         {WaitingForm::kQuit}},
        {"a timer due while nothing is signalled", {}, INFINITE, WM_TIMER, {}, {WM_TIMER}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaitingForm form(system);
        const auto events = ManualResetEvents(3);
        form.waits.handles = Raw(events);
        form.waits.timeoutMs = c.timeoutMs;
        for (size_t index : c.signalled)
            ::SetEvent(events[index].get());
        if (c.message == WM_TIMER)
            ::SetTimer(form.Handle(), 1, 50, nullptr);
        // Posted once the loop waits.
        std::thread poster([&] {
            ::Sleep(50);
            if (c.message && c.message != WM_TIMER)
                ::PostMessageW(form.Handle(), c.message, 0, 0);
        });
        EXPECT_TRUE(RunLoop(form)) << "the loop did not come back within 10 s";
        poster.join();
        ::KillTimer(form.Handle(), 1);
        EXPECT_EQ(c.woken, form.waits.woken);
        EXPECT_EQ(c.handled, form.handled);
        EXPECT_GE(form.afterMessages, static_cast<int>(c.handled.size()));
        EXPECT_GE(form.waits.asked, 1);
    }
}

// The held processes as the role hands them to the loop, with the most
// handles one wait was given.
class WatchedProcesses : public platform::ProcessList, public platform::LoopWaits {
public:
    explicit WatchedProcesses(testsupport::GuardedProcesses& guarded) : guarded_(guarded) {}
    platform::ProcessTable Known() override { return guarded_.Known(); }
    platform::ProcessFacts Facts(platform::ProcessId id) override { return guarded_.Facts(id); }
    platform::EndAccess Access(platform::ProcessId id) override { return guarded_.Access(id); }
    platform::EndResult End(const platform::ProcessIdentity& process) override { return guarded_.End(process); }
    platform::LoopWaits* ExitWaits() override { return this; }

    platform::LoopWait Waits() override
    {
        const platform::LoopWait wait = guarded_.real.Waits();
        waited = std::max(waited, wait.handles.size());
        return wait;
    }
    void Woken(std::optional<size_t> signalled) override { guarded_.real.Woken(signalled); }

    size_t waited = 0;

private:
    testsupport::GuardedProcesses& guarded_;
};

// Under Wine a process object goes a moment after its last handle: whether
// those watched are gone is looked at now and then while the loop runs.
std::vector<DWORD> watchedIds;
void CALLBACK QuitOnceGone(HWND, UINT, UINT_PTR, DWORD)
{
    if (std::none_of(watchedIds.begin(), watchedIds.end(), ProcessObjectExists))
        ::PostQuitMessage(0);
}

// Runs the form's message loop until the processes are let go; false after 10 s.
bool RunUntilGone(platform::TForm& form, const std::vector<DWORD>& ids)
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
    platform::Application.Title = L"Halvetor";
    const platform::RegistryPath timeKey{HKEY_CURRENT_USER,
                                         L"Software\\HalvetorTests\\Exit" + std::to_wstring(::GetCurrentProcessId())};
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
        TForm1 form(::GetModuleHandleW(nullptr), system);
        form.FormShow();
        ASSERT_TRUE(form.Programs().size() > 0);
        if (c.countdown) {
            const auto& entries = form.Programs();
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const programs::ProgramEntry& e) { return e.process.id == id; });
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
            form.KeepDeadline();
            EXPECT_FALSE(form.CountdownState().Running());
            EXPECT_EQ(1, system.terminations);
            EXPECT_TRUE(system.messages.empty());
        }
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, timeKey.path.c_str());
}

// Windows as the test tells it: one titled window, "Report", of process 40,
// and a process 40 that exits and whose id Windows then gives to a newer
// program, with a window of the same title.
class ReusedId : public platform::WindowList, public platform::ProcessList, public platform::LoopWaits {
public:
    static constexpr platform::ProcessId kId = 40;
    platform::TitledWindows Titled(const std::vector<platform::ProcessId>&) override
    {
        return {{{1, L"Report", kId, std::nullopt}}, true};
    }
    platform::WindowDetails Details(platform::WindowId) override { return {}; }

    platform::ProcessTable Known() override
    {
        return held ? platform::ProcessTable{{kId, Facts()}} : platform::ProcessTable{};
    }
    platform::ProcessFacts Facts(platform::ProcessId) override
    {
        held = true;
        return Facts();
    }
    platform::EndAccess Access(platform::ProcessId) override { return {0, true, created}; }
    platform::EndResult End(const platform::ProcessIdentity& process) override
    {
        ended.push_back(process);
        return {platform::EndStage::Ended};
    }
    platform::LoopWaits* ExitWaits() override { return this; }

    platform::LoopWait Waits() override
    {
        return {held ? std::span<const HANDLE>(&exited, 1) : std::span<const HANDLE>(), INFINITE};
    }
    void Woken(std::optional<size_t> signalled) override
    {
        if (signalled) {
            held = false;
            ::PostQuitMessage(0);
        }
    }

    // The first process exits, and a newer one, made at 901, gets its id.
    void ExitAndReuse()
    {
        ::SetEvent(exited);
        created = 901;
    }

    HANDLE exited = nullptr;
    std::uint64_t created = 900;
    bool held = false;
    std::vector<platform::ProcessIdentity> ended;

private:
    platform::ProcessFacts Facts() const { return {L"C:\\Tools\\report.exe", created}; }
};

// A countdown's target that exits is let go at once, and its id may then go
// to a newer program, even one with a window of the same title: a refresh
// selects nothing, and at zero nothing is ended. While it runs it stays the
// target.
TEST(HeldProcesses, ACountdownsTargetIsNeverANewerProgramWithItsId)
{
    platform::Application.Title = L"Halvetor";
    const platform::RegistryPath timeKey{HKEY_CURRENT_USER,
                                         L"Software\\HalvetorTests\\Reuse" + std::to_wstring(::GetCurrentProcessId())};
    for (const bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "exited, its id reused" : "running on");
        const auto exited = ManualResetEvents(1);
        ReusedId windows;
        windows.exited = exited[0].get();
        testsupport::FakeSystem system;
        system.timeKey = timeKey;
        system.windowsRole = &windows;
        system.processesRole = &windows;
        TForm1 form(::GetModuleHandleW(nullptr), system);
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
        form.KeepDeadline();
        EXPECT_FALSE(form.CountdownState().Running());
        ASSERT_EQ(reused ? 0u : 1u, windows.ended.size());
        if (!reused) {
            EXPECT_EQ(900u, windows.ended[0].creationTime.value_or(0));
        }
        EXPECT_EQ(1, system.terminations);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, timeKey.path.c_str());
}

// A process started suspended: as many as a crowd of programs, cheaply.
// Ended when this goes.
struct SuspendedProgram {
    SuspendedProgram()
    {
        const std::wstring exe = testsupport::BinDirectory() + L"testprog.exe";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(exe.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                              &startup, &started))
            throw std::runtime_error("can't start testprog.exe");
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

    platform::UniqueProcess process;
    DWORD id = 0;
};

// More processes held than one wait takes: one that exits beyond the first
// batch of a look is let go, exactly that one, by a listing's look; and the
// loop lets go of one it waits on and of one beyond its wait, which it looks
// at now and then.
TEST(HeldProcesses, BeyondOneWaitExactlyTheProgramsThatExitedAreLetGo)
{
    constexpr size_t kCount = platform::kMaxLoopWaits + 8;
    std::vector<SuspendedProgram> started(kCount);
    testsupport::FakeSystem system;
    platform::SystemProcesses& real = system.processes.real;
    for (const SuspendedProgram& program : started)
        ASSERT_TRUE(real.Facts(program.id).creationTime.has_value());
    ASSERT_EQ(kCount, real.Known().size());

    // The 70th, in the second batch of 64, exits before a listing.
    std::vector<DWORD> ended{started[69].id};
    started[69].End();
    const auto stillThere = [&] {
        const platform::ProcessTable known = real.Known();
        std::vector<DWORD> wrong;
        for (const SuspendedProgram& program : started)
            if (known.contains(program.id) == (std::count(ended.begin(), ended.end(), program.id) > 0))
                wrong.push_back(program.id);
        return wrong;
    };
    EXPECT_EQ(std::vector<DWORD>{}, stillThere()) << "let go, or held, against what exited";

    // Now the first held and the last, beyond the loop's wait, exit.
    WatchedProcesses processes(system.processes);
    for (size_t index : {size_t{0}, kCount - 1}) {
        ended.push_back(started[index].id);
        started[index].End();
    }
    WaitingForm form(system);
    form.waitsFrom = &processes;
    EXPECT_TRUE(RunUntilGone(form, {ended[1], ended[2]})) << "still held after 10 s of the message loop";
    EXPECT_EQ(platform::kMaxLoopWaits, processes.waited);
    EXPECT_EQ(std::vector<DWORD>{}, stillThere());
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
    ASSERT_TRUE(::CopyFileW((testsupport::BinDirectory() + L"testprog.exe").c_str(), copyToDelete.c_str(), FALSE));
    {
        std::optional<ChildProcess> child = StartTestProgram({L"--window", L"Deleted once it exits"}, name);
        testsupport::FakeSystem system;
        TForm1 form(::GetModuleHandleW(nullptr), system);
        form.FormShow();
        const auto& entries = form.Programs();
        ASSERT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const programs::ProgramEntry& e) { return e.process.id == child->Id(); }));
        EXPECT_FALSE(::DeleteFileW(copyToDelete.c_str())) << "a running program's exe was deleted";

        EndFromOutside(child);
        copyDeleted = false;
        const UINT_PTR attempts = ::SetTimer(nullptr, 0, 100, TryToDelete);
        RunLoop(form, 3000);
        ::KillTimer(nullptr, attempts);
    }
    EXPECT_TRUE(copyDeleted) << "its exe could not be deleted within 3 s of its exit";
    ::DeleteFileW(copyToDelete.c_str());
}

} // namespace
