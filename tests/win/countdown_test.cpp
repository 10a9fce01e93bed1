// The remembered time in the registry, the end step against real processes,
// and the countdown as the main window runs it.
#include <objbase.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/countdown/remembered_time.h"
#include "core/countdown/end_program.h"
#include "core/error.h"
#include "core/programs/program_list.h"
#include "system/settings.h"
#include "system/window_messages.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"
#include "win/support.h"

using testsupport::StartTestProgram;

namespace {

const core::TimeFormatSettings k24Hour{false, false, false, L"", L"", L":", L"."};
constexpr core::TimeOfDayMs kDesignTime = ((12 * 60 + 15) * 60 + 57) * 1000 + 125;
const wchar_t kEndFailed[] = L"Chyba: Neviem ukončiť zvolený program !";

// A key of its own under HKEY_CURRENT_USER of the private prefix, removed afterwards.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        location.path = L"Software\\HalvetorTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"_"
                        + std::wstring(name.begin(), name.end());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, location.path.c_str()); // what a crashed run left
        system.timeKey = location;
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, location.path.c_str()); }

    void StoreRaw(DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExW(HKEY_CURRENT_USER, (location.path + L"\\" + core::kRememberedTimeSection).c_str(),
                                    0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        sys::UniqueRegKey owned(key);
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetValueExW(key, core::kRememberedTimeValue, 0, type, static_cast<const BYTE*>(data), size));
    }
    void StoreText(const std::wstring& text)
    {
        StoreRaw(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring ReadRaw(DWORD& type)
    {
        wchar_t buffer[64] = {};
        DWORD size = sizeof(buffer);
        ::RegGetValueW(HKEY_CURRENT_USER, (location.path + L"\\" + core::kRememberedTimeSection).c_str(),
                       core::kRememberedTimeValue, RRF_RT_ANY, &type, buffer, &size);
        return buffer;
    }

    // Shows the window, picks the process's entry when one is named, sets the
    // time and presses start.
    static void Start(ui::TForm1& form, core::TimeOfDayMs time, std::optional<DWORD> processId = std::nullopt)
    {
        form.FormShow();
        if (processId)
            Pick(form, *processId);
        form.DateTimePicker1.SetTime(time);
        Press(form, ui::TForm1::kStartCommand);
    }
    // Picks the process's entry in the list, as the user would.
    static void Pick(ui::TForm1& form, DWORD processId)
    {
        int index = -1;
        for (size_t i = 0; i < form.Programs().size() && index < 0; ++i)
            if (form.Programs()[i].process.id == processId)
                index = static_cast<int>(i);
        form.CB1.SetItemIndex(index);
        ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(form.CB1.Handle()), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(form.CB1.Handle()));
    }
    // As the start button or a shortcut key would: through the window's message handling.
    static void Press(ui::TForm1& form, WORD command)
    {
        ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    }
    // A timer message at this reading of the fake's clock.
    static void TickAt(ui::TForm1& form, testsupport::FakeSystem& clock, std::uint64_t ms)
    {
        clock.SetClockMs(ms);
        ::SendMessageW(form.Handle(), WM_TIMER, form.Timer1.Id(), 0);
    }
    void TickAt(ui::TForm1& form, std::uint64_t ms) { TickAt(form, system, ms); }

    sys::RegistryPath location;
    testsupport::FakeSystem system;
};

using RememberedTime = RegistryFixture;

TEST_F(RememberedTime, StoresTheTimeTextAsAStringAndReadsItBack)
{
    sys::StoreCountdownTime(location, 150'000, k24Hour);
    DWORD type = 0;
    EXPECT_EQ(L"0:02:30", ReadRaw(type));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(150'000, sys::LoadCountdownTime(location, k24Hour));
}

TEST_F(RememberedTime, LoadsOneMinuteWhenNothingIsStoredAndCreatesNothing)
{
    EXPECT_EQ(60'000, sys::LoadCountdownTime(location, k24Hour));
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, location.path.c_str(), 0, KEY_READ, &key));
}

TEST_F(RememberedTime, ReadsHoursAndMinutesWithoutSeconds)
{
    StoreText(L"1:00");
    EXPECT_EQ(3'600'000, sys::LoadCountdownTime(location, k24Hour));
}

TEST_F(RememberedTime, RejectsBadStoredData)
{
    const DWORD number = 5;
    struct Case {
        DWORD type;
        std::wstring text;
        std::wstring message;
    } cases[] = {
        {REG_SZ, L"garbage", L"'garbage' is not a valid time"},
        {REG_SZ, L"", L"'' is not a valid time"},
        {REG_DWORD, L"", L"Invalid data type for 'Hodnota'"},
    };
    for (const auto& c : cases) {
        if (c.type == REG_DWORD)
            StoreRaw(REG_DWORD, &number, sizeof(number));
        else
            StoreText(c.text);
        try {
            sys::LoadCountdownTime(location, k24Hour);
            ADD_FAILURE() << "accepted " << testsupport::Narrow(c.text);
        } catch (const core::Error& e) {
            EXPECT_EQ(c.message, e.message());
        }
    }
}

// A dotted locale stores dots: the time text follows the user's separator.
TEST_F(RememberedTime, StoresInTheUsersOwnTimeFormat)
{
    const core::TimeFormatSettings dotted{false, false, false, L"", L"", L".", L","};
    const core::TimeFormatSettings twelveHour{false, true, false, L"AM", L"PM", L":", L"."};
    struct Case {
        const char* what;
        core::TimeFormatSettings settings;
        std::wstring stored;
    } cases[] = {
        {"dotted", dotted, L"0.02.30"},
        {"12-hour", twelveHour, L"12:02:30 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sys::StoreCountdownTime(location, 150'000, c.settings);
        DWORD type = 0;
        EXPECT_EQ(c.stored, ReadRaw(type));
        EXPECT_EQ(150'000, sys::LoadCountdownTime(location, c.settings));
    }
}

// The user changed the region's time separator since the countdown was stored.
TEST_F(RememberedTime, ATimeStoredUnderAnotherSeparatorStillLoads)
{
    const core::TimeFormatSettings dotted{false, false, false, L"", L"", L".", L","};
    StoreText(L"0:02:30");
    EXPECT_EQ(150'000, sys::LoadCountdownTime(location, dotted));
    StoreText(L"0.02.30");
    EXPECT_EQ(150'000, sys::LoadCountdownTime(location, k24Hour));
}

TEST_F(RememberedTime, BadStoredDataIsReportedAndLeavesThePickerAndTheList)
{
    StoreText(L"garbage");
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.Show(SW_SHOWNOACTIVATE);
    ASSERT_EQ(1u, system.errors.size());
    EXPECT_EQ(L"Halvetor: 'garbage' is not a valid time.", system.errors[0]);
    EXPECT_EQ(kDesignTime, form.DateTimePicker1.Time());
    EXPECT_GT(form.CB1.ItemCount(), 0);
    EXPECT_FALSE(form.CountdownState().Running());
}

// A volatile parent refuses lasting children: the key path can't be created.
class UncreatableKey : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        HKEY parent = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, location.path.c_str(), 0, nullptr,
                                                   REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr));
        ::RegCloseKey(parent);
        cleanup = location.path;
        location.path += L"\\Halvetor";
        system.timeKey = location;
    }
    void TearDown() override
    {
        RegistryFixture::TearDown();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, cleanup.c_str());
    }
    std::wstring cleanup;
};

TEST_F(UncreatableKey, StoreFailsNamingTheKeyPathAndTheCountdownStaysOff)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.FormShow();
    ::SendMessageW(form.BitBtn1.Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(1u, system.errors.size());
    EXPECT_EQ(L"Halvetor: Failed to create key " + location.path + L".", system.errors[0]);
    EXPECT_FALSE(form.CountdownState().Running());
}

TEST_F(UncreatableKey, LoadFallsBackToTheDefault)
{
    EXPECT_EQ(60'000, sys::LoadCountdownTime(location, k24Hour));
}

// ---- the end step ----

class EndStep : public RegistryFixture {
protected:
    // A process's entry as a rebuild of the list finds it.
    std::optional<core::ProgramEntry> Listed(DWORD processId)
    {
        for (core::ProgramEntry& entry : core::ReadProgramList(system.windows, system.processes).entries)
            if (entry.process.id == processId)
                return std::move(entry);
        return std::nullopt;
    }
    // The forced end of a process, as the closing asks for it after the grace.
    core::EndOutcome End(const core::ProgramEntry& entry)
    {
        return core::DecideEnd(system.processes.Terminate(entry.process));
    }
    // The rest of the end at zero: the exit notices taken until the closing
    // is over, its grace and its forced ends' wait passed on the fake clock.
    static void CloseOver(ui::TForm1& form, testsupport::FakeSystem& clock, std::uint64_t zeroMs)
    {
        for (const std::uint64_t at :
             {zeroMs, zeroMs + core::kCloseGraceMs, zeroMs + core::kCloseGraceMs + core::kForcedEndWaitMs}) {
            if (!form.ClosingUnderWay())
                return;
            clock.SetClockMs(at);
            form.AfterMessage();
            testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 2000);
        }
    }
    void CloseOver(ui::TForm1& form, std::uint64_t zeroMs) { CloseOver(form, system, zeroMs); }
};

// The test program's exit code once its window was closed as asked; a forced end's is 0.
constexpr DWORD kClosedAsAsked = 4;

// The real processes, except where the test says what asking whether one may
// be ended, or ending one, comes to: what Windows does and Wine doesn't.
class ScriptedProcesses : public testsupport::ForwardedProcesses {
public:
    using ForwardedProcesses::ForwardedProcesses;
    core::EndAccess Access(core::ProcessId id) override { return access ? *access : next_.Access(id); }
    core::EndResult Terminate(const core::ProcessIdentity& process) override
    {
        ++attempts;
        if (failure)
            throw core::Error(*failure);
        return end ? *end : next_.Terminate(process);
    }

    std::optional<core::EndAccess> access;
    std::optional<core::EndResult> end;
    std::optional<std::wstring> failure;
    int attempts = 0;
};

TEST_F(EndStep, EndsTheChosenProgramWithExitCodeZero)
{
    auto child = StartTestProgram({L"--window", L"Doomed"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    EXPECT_EQ(core::EndOutcome::Ended, End(*entry));
    EXPECT_EQ(0u, child.WaitExit(10000));
}

TEST_F(EndStep, AProgramThatHasExitedIsNotEndedAgain)
{
    auto child = StartTestProgram({L"--window", L"Leaving", L"--exit-after", L"200"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    ASSERT_EQ(7u, child.WaitExit(10000));
    EXPECT_EQ(core::EndOutcome::Gone, End(*entry));
    EXPECT_EQ(7u, child.WaitExit(0));
}

// A program that exited with the code that also means "still active" has
// exited all the same: nothing is ended, nothing reported.
TEST_F(EndStep, AProgramThatExitedWithTheStillActiveCodeCountsAsGone)
{
    auto child = StartTestProgram({L"--window", L"Exits with 259"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    ::TerminateProcess(child.Handle(), STILL_ACTIVE);
    ASSERT_EQ(static_cast<DWORD>(STILL_ACTIVE), child.WaitExit(10000));
    EXPECT_EQ(core::EndOutcome::Gone, End(*entry));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), child.WaitExit(0));
}

// An entry whose creation time could not be read is known by its id alone.
TEST_F(EndStep, AnEntryListedByItsIdAloneIsEnded)
{
    auto child = StartTestProgram({L"--window", L"Listed without a time"});
    auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    entry->process.creationTime.reset();
    EXPECT_EQ(core::EndOutcome::Ended, End(*entry));
    EXPECT_EQ(0u, child.WaitExit(10000));
}

TEST_F(EndStep, AProcessWithAnotherCreationTimeIsNotEnded)
{
    auto child = StartTestProgram({L"--window", L"Reused id"});
    const auto listed = Listed(child.Id());
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->process.creationTime.has_value());
    auto other = *listed;
    *other.process.creationTime += 1;
    EXPECT_EQ(core::EndOutcome::Gone, End(other));
    EXPECT_TRUE(child.Running());
}

TEST_F(EndStep, TheLastTickEndsTheSelectedProgramAndAsksToTerminate)
{
    auto child = StartTestProgram({L"--window", L"Countdown target"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 2000, child.Id());
    EXPECT_TRUE(form.CountdownState().Running());

    TickAt(form, 1000);
    EXPECT_EQ(1000, form.DateTimePicker1.Time());
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(form.CountdownState().Running());
    TickAt(form, 2000);
    EXPECT_EQ(0, form.DateTimePicker1.Time());
    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10000));
    CloseOver(form, 2000);
    EXPECT_EQ(1, system.terminations);
    EXPECT_TRUE(system.messages.empty());
    EXPECT_TRUE(system.errors.empty());
}

// Ticks held back show the time left when they come, each arms the timer for
// the deadline's next whole second, and the end comes when the deadline
// passes: with the last tick timed to it, or, while the queue keeps timer
// messages back, after whatever message comes next.
TEST_F(EndStep, LateTicksShowTheTimeLeftAndTheEndKeepsTheDeadline)
{
    auto child = StartTestProgram({L"--window", L"Deadline target"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 8000, child.Id());

    struct Tick {
        std::uint64_t atMs;
        core::TimeOfDayMs shown;
        UINT interval;
    } ticks[] = {
        {1003, 7000, 997},
        {6200, 2000, 800}, // five seconds held back
        {7400, 1000, 600}, // the last tick comes at the deadline
    };
    for (const auto& t : ticks) {
        TickAt(form, t.atMs);
        EXPECT_EQ(t.shown, form.DateTimePicker1.Time()) << t.atMs;
        EXPECT_EQ(t.interval, form.Timer1.Interval()) << t.atMs;
    }
    system.SetClockMs(7999);
    form.AfterMessage();
    EXPECT_TRUE(form.CountdownState().Running());
    EXPECT_TRUE(child.Running());
    system.SetClockMs(8000);
    form.AfterMessage();
    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10000));
    CloseOver(form, 8000);
    EXPECT_EQ(1, system.terminations);
}

// Should the message loop never look at the clock, this ends it instead of the test hanging.
bool loopTimedOut = false;
void CALLBACK LoopGuard(HWND, UINT, UINT_PTR, DWORD)
{
    loopTimedOut = true;
    ::PostQuitMessage(0);
}

// Its timer can't come (here: it was killed, as a queue kept busy would hold
// it back); the message loop's look at the clock after any other message ends
// the countdown all the same.
TEST_F(EndStep, TheMessageLoopEndsTheCountdownWhileTimerMessagesAreHeldBack)
{
    testsupport::FakeSystem quitting;
    quitting.processControl.quitOnTerminate = true;
    quitting.timeKey = location;
    auto child = StartTestProgram({L"--window", L"Ended by the loop"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), quitting);
    Start(form, 5000, child.Id());
    ASSERT_TRUE(form.CountdownState().Running());
    ::KillTimer(form.Handle(), form.Timer1.Id());

    loopTimedOut = false;
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 10000, LoopGuard);
    quitting.SetClockMs(5000);
    ::PostMessageW(form.Handle(), WM_NULL, 0, 0);
    ui::kit::Application.Run(form);
    ::KillTimer(nullptr, guard);

    EXPECT_FALSE(loopTimedOut) << "the message loop never looked at the deadline";
    EXPECT_EQ(1, quitting.terminations);
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10000));
}

// The picker as the user edits it: the control tells its parent.
void EditPicker(ui::TForm1& form, core::TimeOfDayMs time)
{
    form.DateTimePicker1.SetTime(time);
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = form.DateTimePicker1.Handle();
    change.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(form.DateTimePicker1.Handle()));
    change.nmhdr.code = DTN_DATETIMECHANGE;
    DateTime_GetSystemtime(form.DateTimePicker1.Handle(), &change.st);
    ::SendMessageW(form.Handle(), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

TEST_F(EndStep, StartingAgainKeepsTheDeadlineAndAnEditSetsANewOne)
{
    system.listsWindows = false; // nothing to end: the countdown only stops
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 60'000);

    TickAt(form, 3000);
    Press(form, ui::TForm1::kStartCommand); // the time is stored again; the deadline stands
    EXPECT_EQ(57'000, sys::LoadCountdownTime(location, k24Hour));
    TickAt(form, 10'000);
    EXPECT_EQ(50'000, form.DateTimePicker1.Time());

    EditPicker(form, 1000);
    system.SetClockMs(10'999);
    form.AfterMessage();
    EXPECT_TRUE(form.CountdownState().Running());
    TickAt(form, 11'000);
    EXPECT_FALSE(form.CountdownState().Running()) << "a second after the edit";
    EXPECT_EQ(0, form.DateTimePicker1.Time());

    // Not running: an edit sets nothing going.
    EditPicker(form, 5000);
    EXPECT_FALSE(form.CountdownState().Running());
}

TEST_F(EndStep, StartedAtMidnightItRunsAFullDay)
{
    system.listsWindows = false; // nothing to end: the countdown only stops
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 0);
    TickAt(form, 1000);
    EXPECT_EQ(86'399'000, form.DateTimePicker1.Time());
    system.SetClockMs(86'399'999);
    form.AfterMessage();
    EXPECT_TRUE(form.CountdownState().Running());
    system.SetClockMs(86'400'000);
    form.AfterMessage();
    EXPECT_FALSE(form.CountdownState().Running());
}

// The windows of one process told to be a console's, as Windows has them:
// owned by the console's first process. Wine's console host owns its own.
class ConsoleWindowsOf : public testsupport::DesktopWindowsOrNone {
public:
    explicit ConsoleWindowsOf(DWORD firstProcess) : firstProcess_(firstProcess) {}
    core::WindowDetails Details(core::WindowId window) override
    {
        return IsConsole(window) ? core::WindowDetails{L"ConsoleWindowClass", 0}
                                 : DesktopWindowsOrNone::Details(window);
    }
    core::WindowState State(core::WindowId window) override
    {
        core::WindowState state = DesktopWindowsOrNone::State(window);
        if (IsConsole(window))
            state.className = L"ConsoleWindowClass";
        return state;
    }

private:
    bool IsConsole(core::WindowId window) const
    {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &owner);
        return owner == firstProcess_;
    }
    DWORD firstProcess_;
};

// The user picks the console window, listed under its shell: at zero the
// window is asked to close as a whole (Windows then closes every program in
// it); what still runs in the console at the grace is ended, its shell first.
TEST_F(EndStep, AtZeroTheChosenConsoleWindowIsClosedAndWhatRunsOnInItIsEnded)
{
    auto shell = StartTestProgram({L"--window", L"Command Prompt - ping -t"});
    auto program = StartTestProgram({L"--hidden", L"ping"});
    ConsoleWindowsOf consoleWindows(shell.Id());
    system.windowsRole = &consoleWindows;
    const auto identity = [&](DWORD id) {
        return core::ProcessIdentity{id, system.processes.real.Facts(id).creationTime};
    };
    // Newest first, Halvetor too: it is attached while it asks.
    system.consoles.attached = std::vector<core::ProcessIdentity>{identity(::GetCurrentProcessId()),
                                                                  identity(program.Id()), identity(shell.Id())};
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 1000, shell.Id());
    const HWND window = testsupport::TestWindowsOf(shell.Id()).at(0);
    TickAt(form, 1000);

    EXPECT_EQ(std::vector<core::WindowId>{reinterpret_cast<core::WindowId>(window)}, consoleWindows.askedToClose);
    EXPECT_EQ(kClosedAsAsked, shell.WaitExit(10000));
    EXPECT_TRUE(program.Running()) << "ended before the grace";
    CloseOver(form, 1000);
    EXPECT_EQ(0u, program.WaitExit(10000));
    EXPECT_EQ((std::vector<core::ProcessId>{program.Id()}), system.processes.ended);
    ASSERT_FALSE(system.consoles.asked.empty());
    EXPECT_EQ(reinterpret_cast<core::WindowId>(window), system.consoles.asked[0].first);
    EXPECT_EQ(shell.Id(), system.consoles.asked[0].second);
    EXPECT_EQ(1, system.terminations);
    EXPECT_TRUE(system.messages.empty());
}

// The test's system, whose end of a process the test scripts.
class ScriptedSystem : public testsupport::FakeSystem {
public:
    ScriptedSystem() { processesRole = &scripted; }
    ScriptedProcesses scripted{processes};
};

// A security or anti-cheat driver strips the right to end from a handle
// that opened fine.
class RefusesToEnd : public ScriptedSystem {
public:
    RefusesToEnd() { scripted.end = core::EndResult{core::EndStage::TerminateFailed, ERROR_ACCESS_DENIED}; }
    int& attempts = scripted.attempts;
};

// Told once; later messages don't try again: the countdown is over.
TEST_F(EndStep, ARefusedEndIsReportedOnceAndHalvetorStaysOpen)
{
    auto child = StartTestProgram({L"--window", L"Stubborn", L"--ignore-close"});
    RefusesToEnd refusing;
    refusing.timeKey = location;
    ui::TForm1 form(::GetModuleHandleW(nullptr), refusing);
    Start(form, 1000, child.Id());
    TickAt(form, refusing, 1000);
    CloseOver(form, refusing, 1000);
    for (int i = 0; i < 3; ++i) {
        refusing.SetClockMs(17'000 + i * 1000);
        form.AfterMessage();
        ::SendMessageW(form.Handle(), WM_TIMER, form.Timer1.Id(), 0); // a timer message still on its way
    }

    EXPECT_TRUE(child.Running());
    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_EQ(1, refusing.attempts);
    EXPECT_EQ(0, refusing.terminations);
    ASSERT_EQ(1u, refusing.messages.size());
    EXPECT_EQ(kEndFailed, refusing.messages[0]);
}

// The start button and the picker, greyed while the program is being closed,
// are the user's again after a failed end: a new countdown starts and runs.
TEST_F(EndStep, AfterAFailedEndANewCountdownCanBeStarted)
{
    auto child = StartTestProgram({L"--window", L"Stubborn, then tried again", L"--ignore-close"});
    RefusesToEnd refusing;
    refusing.timeKey = location;
    ui::TForm1 form(::GetModuleHandleW(nullptr), refusing);
    Start(form, 1000, child.Id());
    TickAt(form, refusing, 1000);
    ASSERT_TRUE(form.ClosingUnderWay());
    EXPECT_FALSE(::IsWindowEnabled(form.BitBtn1.Handle())) << "the start button while the program is being closed";
    EXPECT_FALSE(::IsWindowEnabled(form.DateTimePicker1.Handle())) << "the picker while the program is being closed";
    CloseOver(form, refusing, 1000);
    ASSERT_EQ(std::vector<std::wstring>{kEndFailed}, refusing.messages);

    EXPECT_TRUE(::IsWindowEnabled(form.BitBtn1.Handle())) << "the start button after the failed end";
    EXPECT_TRUE(::IsWindowEnabled(form.DateTimePicker1.Handle())) << "the picker after the failed end";
    form.DateTimePicker1.SetTime(60'000);
    ::SendMessageW(form.BitBtn1.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(form.CountdownState().Running());
    TickAt(form, refusing, 1000 + core::kCloseGraceMs + core::kForcedEndWaitMs + 1000);
    EXPECT_EQ(59'000, form.DateTimePicker1.Time()) << "the new countdown does not run";
    EXPECT_TRUE(child.Running());
    EXPECT_EQ(1u, refusing.messages.size());
}

// During a countdown the window is mostly minimised, and Windows hides a
// message owned by a minimised window: a failed end brings it back first, to
// the front, or flashes its taskbar button where Windows won't.
TEST_F(EndStep, AFailedEndWhileMinimisedRestoresTheWindowBeforeTellingTheUser)
{
    auto child = StartTestProgram({L"--window", L"Refused while minimised", L"--ignore-close"});
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "brought to the front" : "the front refused");
        RefusesToEnd refusing;
        refusing.timeKey = location;
        refusing.frontGranted = granted;
        ui::TForm1 form(::GetModuleHandleW(nullptr), refusing);
        form.Show(SW_SHOWNOACTIVATE);
        Start(form, 2000, child.Id());
        ::ShowWindow(form.Handle(), SW_MINIMIZE);
        ASSERT_TRUE(::IsIconic(form.Handle()));
        refusing.taskbar.Take();
        TickAt(form, refusing, 2000);
        EXPECT_TRUE(::IsIconic(form.Handle())) << "brought back while the program could still close";
        CloseOver(form, refusing, 2000);

        EXPECT_EQ(std::vector<bool>{false}, refusing.dialogs.iconicOwners) << "told while minimised";
        EXPECT_FALSE(::IsIconic(form.Handle()));
        EXPECT_EQ(std::vector<HWND>{form.Handle()}, refusing.broughtToFront);
        const std::vector<std::string> flashed{"clear", "flash until active"}, cleared{"clear"};
        EXPECT_EQ(granted ? cleared : flashed, refusing.taskbar.Take());
        ASSERT_EQ(1u, refusing.messages.size());
        EXPECT_EQ(kEndFailed, refusing.messages[0]);
        EXPECT_FALSE(form.CountdownState().Running());
        EXPECT_EQ(0, refusing.terminations);
        EXPECT_TRUE(::IsWindow(form.Handle()));
        // Waking, or a new taskbar, doesn't stop the flash that waits for the user.
        ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
        EXPECT_TRUE(refusing.taskbar.Take().empty());
    }
    EXPECT_TRUE(child.Running());
}

// Ending a process only begins it; one that lives on past the wait is not
// reported ended, and Halvetor stays open.
TEST_F(EndStep, AProgramThatDoesNotEndWithinFiveSecondsIsReportedAndHalvetorStaysOpen)
{
    ScriptedSystem lingering;
    lingering.scripted.end = core::EndResult{core::EndStage::Ended}; // begun, never finished
    lingering.timeKey = location;
    auto child = StartTestProgram({L"--window", L"Stuck in a driver", L"--ignore-close"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), lingering);
    Start(form, 1000, child.Id());
    TickAt(form, lingering, 1000);
    lingering.SetClockMs(11'000);
    form.AfterMessage();
    EXPECT_TRUE(lingering.messages.empty()) << "told before the wait was over";
    CloseOver(form, lingering, 1000);

    EXPECT_EQ(1, lingering.scripted.attempts);
    EXPECT_EQ(0, lingering.terminations);
    ASSERT_EQ(1u, lingering.messages.size());
    EXPECT_EQ(kEndFailed, lingering.messages[0]);
    EXPECT_TRUE(child.Running());
}

// The countdown stands still from the suspend notice to the resume: also on a
// standby that keeps the system working, where the clock runs on. Back, the
// picker shows the time left at once, not at the next tick.
TEST_F(EndStep, FromSuspendToResumeTheCountdownStandsStillWhateverTheClockDid)
{
    system.listsWindows = false; // nothing to end: the countdown only stops
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    EXPECT_EQ(std::vector<HWND>{form.Handle()}, system.watchedForSleep);
    for (const std::uint64_t asleepMs : {0ull, 3'600'000ull}) {
        SCOPED_TRACE(asleepMs ? "the clock ran on" : "the clock stood still");
        const std::uint64_t start = 100'000'000ull * (asleepMs ? 2 : 1);
        system.SetClockMs(start);
        Start(form, 60'000);
        TickAt(form, start + 1000);
        EXPECT_EQ(59'000, form.DateTimePicker1.Time());
        system.SetClockMs(start + 10'400); // the last ticks before the sleep never came
        EXPECT_EQ(TRUE, ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
        EXPECT_EQ(50'000, form.DateTimePicker1.Time());

        TickAt(form, start + 10'400 + asleepMs); // a timer message on the way to sleep
        EXPECT_EQ(50'000, form.DateTimePicker1.Time());
        form.AfterMessage();
        EXPECT_TRUE(form.CountdownState().Running());

        EXPECT_EQ(TRUE, ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
        EXPECT_EQ(50'000, form.DateTimePicker1.Time());
        EXPECT_EQ(600u, form.Timer1.Interval()) << "the next tick on the deadline's next whole second";
        ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0); // the user is back too
        TickAt(form, start + 11'000 + asleepMs);
        EXPECT_EQ(49'000, form.DateTimePicker1.Time());
        system.SetClockMs(start + 60'000 + asleepMs);
        form.AfterMessage();
        EXPECT_FALSE(form.CountdownState().Running());
    }
}

using FirstShow = RegistryFixture;

// Windows sends no WM_SHOWWINDOW for a show that maximises, nor for a first
// one that minimises (a shortcut set to "Minimized" or "Maximized"): the show
// work runs once, on the first show, whatever its command.
TEST_F(FirstShow, ListsLoadsTheStoredTimeAndStopsTheCountdownOnceWhateverTheShowCommand)
{
    sys::StoreCountdownTime(location, 150'000, system.settings.time);
    struct Case {
        const char* what;
        int show;
        int then; // a later show, or SW_HIDE for none
        bool iconic, zoomed;
    } cases[] = {
        {"normal", SW_SHOWNORMAL, SW_HIDE, false, false},
        {"minimised", SW_SHOWMINIMIZED, SW_HIDE, true, false},
        {"minimised without activation", SW_SHOWMINNOACTIVE, SW_HIDE, true, false},
        {"maximised", SW_SHOWMAXIMIZED, SW_HIDE, false, true},
        {"hidden, then shown", SW_HIDE, SW_SHOWNOACTIVATE, false, false},
    };
    auto child = StartTestProgram({L"--window", L"Listed at the first show"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CountedWindows windows(system.windows);
        system.windowsRole = &windows;
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        form.Show(c.show);
        if (c.then != SW_HIDE) {
            EXPECT_EQ(0, windows.listings) << "listed while hidden";
            ::ShowWindow(form.Handle(), c.then);
        }
        EXPECT_EQ(c.iconic, ::IsIconic(form.Handle()) != FALSE);
        EXPECT_EQ(c.zoomed, ::IsZoomed(form.Handle()) != FALSE);

        EXPECT_EQ(1, windows.listings);
        EXPECT_TRUE(std::any_of(form.Programs().begin(), form.Programs().end(),
                                [&](const core::ProgramEntry& e) { return e.process.id == child.Id(); }));
        EXPECT_EQ(150'000, form.DateTimePicker1.Time()) << "the stored time";
        EXPECT_FALSE(form.CountdownState().Running());
        // Shown again, restored or uncovered: the user's choices stay.
        for (const int again : {SW_HIDE, SW_SHOWNOACTIVATE, SW_RESTORE, SW_SHOWMINNOACTIVE, SW_SHOWNORMAL})
            ::ShowWindow(form.Handle(), again);
        EXPECT_EQ(1, windows.listings) << "shown again, the show work ran again";
        system.windowsRole = &system.windows;
    }
}

// A wake that nobody asked for at the machine (a wake timer, a scheduled
// task) sends only the automatic resume: the countdown goes on from it alone.
TEST_F(EndStep, AnUnattendedWakeAloneLetsTheCountdownGoOn)
{
    system.listsWindows = false; // nothing to end: the countdown only stops
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    system.SetClockMs(0);
    Start(form, 10'000);
    TickAt(form, 1000);
    system.SetClockMs(2000);
    ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_EQ(8'000, form.DateTimePicker1.Time());

    system.SetClockMs(3'602'000); // a standby: the clock ran on
    ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    TickAt(form, 3'603'000);
    EXPECT_EQ(7'000, form.DateTimePicker1.Time());
    system.SetClockMs(3'610'000);
    form.AfterMessage();
    EXPECT_FALSE(form.CountdownState().Running()) << "the countdown stood still past its end";
}

// The window holds its registration for the sleep notices and lets it go
// before it goes: Windows would otherwise keep it for a window that is gone.
TEST_F(EndStep, TheSleepNoticesStopBeforeTheWindowGoes)
{
    {
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        EXPECT_EQ(std::vector<std::string>{"watch"}, system.windowNotices.sleepNotices);
    }
    const std::vector<std::string> order{"watch", "stop, the window still there"};
    EXPECT_EQ(order, system.windowNotices.sleepNotices);
}

// Closed by its user at the deadline before the timer came: the message
// loop's look after the window's last message ends nothing and adds no icon.
TEST_F(EndStep, AWindowClosedAtTheDeadlineEndsNothingAfterItsLastMessage)
{
    auto child = StartTestProgram({L"--window", L"Kept by closing Halvetor"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 1000, child.Id());
    const size_t iconCalls = system.notifications.calls.size();
    system.SetClockMs(1000);
    ::DestroyWindow(form.Handle());
    form.AfterMessage();
    EXPECT_TRUE(system.windows.askedToClose.empty()) << "asked to close after Halvetor was closed";
    EXPECT_FALSE(form.ClosingUnderWay());
    ASSERT_LE(iconCalls, system.notifications.calls.size());
    for (size_t i = iconCalls; i < system.notifications.calls.size(); ++i)
        EXPECT_NE(0u, system.notifications.calls[i].rfind(L"add", 0)) << "an icon added for a window that is gone";
    EXPECT_TRUE(child.Running());
    EXPECT_EQ(0, system.terminations);
}

// The start button and the picker are disabled from zero: the focus, on one
// of them, moves to the program list, so that the keyboard still works.
TEST_F(EndStep, TheFocusLeavesTheControlsDisabledAtZero)
{
    for (const bool onButton : {true, false}) {
        SCOPED_TRACE(onButton ? "on the start button" : "on the picker");
        system.SetClockMs(0);
        auto child = StartTestProgram({L"--window", L"Asked with the focus away", L"--ignore-close"});
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        form.Show(SW_SHOWNORMAL);
        Start(form, 1000, child.Id());
        ::SetFocus(onButton ? form.BitBtn1.Handle() : form.DateTimePicker1.Handle());
        TickAt(form, 1000);
        ASSERT_TRUE(form.ClosingUnderWay());
        EXPECT_EQ(form.CB1.Handle(), ::GetFocus());
        // Back in the window later, the focus does not go back to a disabled control.
        ::SendMessageW(form.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        ::SendMessageW(form.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(form.CB1.Handle(), ::GetFocus());
        CloseOver(form, 1000);
    }
}

// The suspend notice must be handled at once: an end already due comes after it.
TEST_F(EndStep, AnEndDueAtTheSuspendComesAfterTheNotice)
{
    auto child = StartTestProgram({L"--window", L"Due at the suspend"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 5000, child.Id());
    system.SetClockMs(5200); // the last tick not yet come
    ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_TRUE(form.CountdownState().Running()) << "ended inside the notice";
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.CountdownState().Running(); }, 5000));
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10000));
    CloseOver(form, 5200);
    EXPECT_EQ(1, system.terminations);
}

// Without a snapshot of the processes nothing tells whether the program runs.
TEST_F(EndStep, NoProcessSnapshotIsReportedAndHalvetorStaysOpen)
{
    auto child = StartTestProgram({L"--window", L"Unseen", L"--ignore-close"});
    ScriptedSystem broken;
    broken.scripted.end = core::EndResult{core::EndStage::SnapshotFailed, ERROR_NOT_ENOUGH_MEMORY};
    broken.timeKey = location;
    ui::TForm1 form(::GetModuleHandleW(nullptr), broken);
    Start(form, 1000, child.Id());
    TickAt(form, broken, 1000);
    CloseOver(form, broken, 1000);

    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_EQ(0, broken.terminations);
    ASSERT_EQ(1u, broken.messages.size());
    EXPECT_EQ(kEndFailed, broken.messages[0]);
    EXPECT_TRUE(child.Running());
}

// A failure of any other kind in the end step is reported, not dropped.
TEST_F(EndStep, AnyOtherFailureOfTheEndIsReported)
{
    ScriptedSystem throwing;
    throwing.scripted.failure = L"Snapshot broke";
    throwing.timeKey = location;
    auto child = StartTestProgram({L"--window", L"Not reached", L"--ignore-close"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), throwing);
    Start(form, 1000, child.Id());
    TickAt(form, throwing, 1000);
    CloseOver(form, throwing, 1000);

    ASSERT_EQ(1u, throwing.errors.size());
    EXPECT_EQ(L"Halvetor: Snapshot broke.", throwing.errors[0]);
    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_FALSE(form.ClosingUnderWay()) << "a failure ends the closing";
    EXPECT_EQ(0, throwing.terminations);
    EXPECT_TRUE(child.Running());
}

// Wine lets a user open every process for ending; this stands in for the
// refusals Windows gives for elevated programs and other users' programs.
TEST_F(EndStep, AProgramThisUserMayNotEndIsToldAtTheStart)
{
    auto child = StartTestProgram({L"--window", L"Elevated"});
    const auto listed = Listed(child.Id());
    ASSERT_TRUE(listed && listed->process.creationTime);
    const std::uint64_t created = *listed->process.creationTime;
    struct Case {
        const char* what;
        core::EndAccess access;
        bool refused;
    } cases[] = {
        {"access denied", {ERROR_ACCESS_DENIED, true, created}, true},
        {"gone meanwhile", {ERROR_INVALID_PARAMETER, false, std::nullopt}, false},
        {"access denied to a program that took its id", {ERROR_ACCESS_DENIED, true, created + 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSystem failing;
        failing.scripted.access = c.access;
        failing.timeKey = location;
        ui::TForm1 form(::GetModuleHandleW(nullptr), failing);
        Start(form, 7000, child.Id());

        EXPECT_EQ(7000, sys::LoadCountdownTime(location, k24Hour)) << "stored all the same";
        EXPECT_EQ(!c.refused, form.CountdownState().Running());
        EXPECT_EQ(c.refused ? 1u : 0u, failing.messages.size());
        if (c.refused) {
            EXPECT_EQ(kEndFailed, failing.messages.at(0));
        }
    }
    EXPECT_TRUE(child.Running());
}

// The chosen program exits during the countdown and another opens; a refresh
// selects nothing, and at zero nothing is ended: Halvetor only closes.
TEST_F(EndStep, ARefreshNeverChoosesAProgramForTheUser)
{
    auto chosen = StartTestProgram({L"--window", L"Chosen, then gone"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 3000, chosen.Id());
    ::TerminateProcess(chosen.Handle(), 7);
    ASSERT_EQ(7u, chosen.WaitExit(10000));
    auto newcomer = StartTestProgram({L"--window", L"Opened meanwhile"});

    Press(form, ui::TForm1::kRefreshCommand);
    EXPECT_EQ(-1, form.CB1.ItemIndex());
    TickAt(form, 1000);
    Press(form, ui::TForm1::kRefreshCommand);
    EXPECT_EQ(-1, form.CB1.ItemIndex()) << "a second refresh";
    TickAt(form, 3000);

    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_EQ(1, system.terminations);
    EXPECT_TRUE(newcomer.Running());
    EXPECT_TRUE(system.messages.empty());
}

TEST_F(EndStep, TheTaskbarButtonShowsTheProgressAndFlashesInTheLastTenSecondsUnlessActive)
{
    system.listsWindows = false; // nothing to end: the countdown only stops
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 12'000);
    using Calls = std::vector<std::string>;
    auto& taskbar = system.taskbar;
    EXPECT_EQ(Calls{"progress 0/12000"}, taskbar.Take());

    TickAt(form, 1000);
    EXPECT_EQ(Calls{"progress 1000/12000"}, taskbar.Take());
    TickAt(form, 2000);
    EXPECT_EQ((Calls{"progress 2000/12000", "flash"}), taskbar.Take());
    system.foreground = form.Handle();
    TickAt(form, 3000);
    EXPECT_EQ(Calls{"progress 3000/12000"}, taskbar.Take()) << "the window is active";

    // Explorer started again.
    ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ((Calls{"reconnect", "progress 3000/12000"}), taskbar.Take());

    TickAt(form, 12'000);
    EXPECT_EQ(Calls{"clear"}, taskbar.Take());
}

// The shell's own taskbar, with COM and without: whatever Wine has of it,
// a countdown runs to its end without a report.
TEST_F(EndStep, TheShellTaskbarIsUsedWhenThereAndIgnoredWhenNot)
{
    for (const bool com : {false, true}) {
        SCOPED_TRACE(com ? "COM initialised" : "no COM");
        const HRESULT initialised = com ? ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
        {
            sys::ShellTaskbar taskbar;
            testsupport::FakeSystem shell;
            shell.taskbarRole = &taskbar;
            shell.timeKey = location;
            shell.listsWindows = false;
            ui::TForm1 form(::GetModuleHandleW(nullptr), shell);
            Start(form, 3000);
            TickAt(form, shell, 1000);
            ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
            TickAt(form, shell, 2000);
            shell.SetClockMs(3000);
            form.AfterMessage();
            EXPECT_FALSE(form.CountdownState().Running());
            EXPECT_TRUE(shell.errors.empty());
        }
        if (SUCCEEDED(initialised))
            ::CoUninitialize();
    }
}

// Explorer tells a shown window that its taskbar button is there, and
// Halvetor gives the new button the progress. Nothing reads a button's
// progress back: the shell's taskbar list only takes it. The message filter
// is the real one: run elevated, as a hosted runner runs everything, the
// window hears Explorer only through what it lets in.
TEST_F(EndStep, OnWindowsExplorerTellsTheWindowOfItsNewButtonWhichGetsTheProgress)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: Wine's desktop sends no TaskbarButtonCreated";
    if (!::FindWindowW(L"Shell_TrayWnd", nullptr))
        GTEST_SKIP() << "this desktop has no taskbar: Explorer is not its shell";
    system.listsWindows = false; // nothing to end: the countdown only stops
    sys::WindowsNotices notices;
    system.windowNoticesRole = &notices;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.Show(SW_SHOWNOACTIVATE);
    // Explorer's message is handled at the next look at the queue, when the countdown runs.
    form.DateTimePicker1.SetTime(60'000);
    Press(form, ui::TForm1::kStartCommand);
    ASSERT_TRUE(form.CountdownState().Running());
    // No ticks: only Explorer's message can bring the progress again.
    ::KillTimer(form.Handle(), form.Timer1.Id());
    system.taskbar.Take();

    const bool told = testsupport::PumpUntil([&] { return !system.taskbar.calls.empty(); }, 10'000);
    EXPECT_TRUE(told) << "no TaskbarButtonCreated from Explorer within 10 s";
    EXPECT_EQ(std::vector<std::string>{"progress 0/60000"}, system.taskbar.Take());
}

// The session's own system process (csrss.exe): a user who is not an
// administrator may not end it, and Halvetor says so at the start instead of
// trying. Only the question whether it may be ended is asked: nothing here
// tries to end it.
TEST(EndOnWindows, TheSessionsSystemProcessIsRefusedToAUser)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: under Wine a user may end every process";
    if (sys::WindowsShell().RunsElevated())
        GTEST_SKIP() << "the kit runs as administrator; run it as the user to see Windows refuse";

    DWORD session = 0, csrss = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    sys::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    ASSERT_TRUE(snapshot);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more && !csrss;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        DWORD itsSession = 0;
        if (::lstrcmpiW(entry.szExeFile, L"csrss.exe") == 0 && ::ProcessIdToSessionId(entry.th32ProcessID, &itsSession)
            && itsSession == session)
            csrss = entry.th32ProcessID;
    }
    ASSERT_NE(0u, csrss) << "no csrss.exe in this session";

    sys::SystemProcesses processes;
    const core::ProcessFacts facts = processes.Facts(csrss);
    // Not opened for a user, yet named: the list names the window manager's ghosts so.
    EXPECT_EQ(0, ::lstrcmpiW(L"csrss.exe", facts.imagePath.substr(facts.imagePath.find_last_of(L'\\') + 1).c_str()))
        << testsupport::Narrow(facts.imagePath);
    const core::ProcessIdentity listed{csrss, facts.creationTime};
    const core::EndAccess access = processes.Access(csrss);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), access.error);
    EXPECT_TRUE(core::EndRefused(listed, access)) << "told at the start";
}

TEST_F(EndStep, ShowingTheWindowSwitchesTheCountdownOffAndLoadsTheStoredTime)
{
    StoreText(L"0:02:30");
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    EXPECT_TRUE(form.CountdownState().Running()) << "a timer is created running";
    form.Show(SW_SHOWNOACTIVATE);
    EXPECT_FALSE(form.CountdownState().Running());
    EXPECT_EQ(150'000, form.DateTimePicker1.Time() % (24 * 3'600'000));
    EXPECT_TRUE(system.errors.empty());
}

// ---- the notification area's icon and the warning a minute before the end ----

using Notes = std::vector<std::wstring>;

// While the countdown runs, its icon shows the time left and the entry, told
// only when that text changes; a minute before the end it warns once, naming
// the entry; at the end it goes.
TEST_F(EndStep, TheIconShowsTheTimeLeftWhileRunningAndWarnsOnceAMinuteBeforeTheEnd)
{
    auto child = StartTestProgram({L"--window", L"Report"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    const std::wstring name = entry->text;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    auto& area = system.notifications;
    Start(form, 65'000, child.Id());
    EXPECT_EQ(Notes{L"add Halvetor: 0:01:05, " + name}, area.Take());
    EXPECT_EQ(form.Handle(), area.iconWindow);

    TickAt(form, 1000);
    EXPECT_EQ(Notes{L"tip Halvetor: 0:01:04, " + name}, area.Take());
    TickAt(form, 1300); // the same text
    EXPECT_TRUE(area.Take().empty());
    TickAt(form, 4000);
    EXPECT_EQ(Notes{L"tip Halvetor: 0:01:01, " + name}, area.Take());
    TickAt(form, 5000);
    const Notes warned{L"tip Halvetor: 0:01:00, " + name,
                       L"warn Halvetor: O 1 minútu bude ukončený program " + name + L". Uložte si prácu."};
    EXPECT_EQ(warned, area.Take());
    TickAt(form, 6000);
    EXPECT_EQ(Notes{L"tip Halvetor: 0:00:59, " + name}, area.Take());

    // While the program is being closed, the icon says so, and when it is ended.
    TickAt(form, 65'000);
    EXPECT_EQ(Notes{L"tip Halvetor: zatváram " + name + L", ukončím o 10 s"}, area.Take());
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10000));
    CloseOver(form, 65'000);
    EXPECT_EQ(Notes{L"remove"}, area.Take());
    EXPECT_EQ(0, area.icons);
}

// The countdown runs from the window's creation, on the design time, until
// the first show stops it: a window not yet shown, or shown hidden, adds no
// icon for it, whatever its ticks.
TEST_F(EndStep, AWindowNotYetShownAddsNoIconForTheCountdownItRunsFromCreation)
{
    struct Case {
        const char* what;
        bool shownHidden;
    } cases[] = {
        {"made", false},
        {"shown hidden", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FakeSystem unseen;
        unseen.timeKey = location;
        ui::TForm1 form(::GetModuleHandleW(nullptr), unseen);
        if (c.shownHidden)
            form.Show(SW_HIDE);
        for (const std::uint64_t ms : {1000, 2000, 3500}) {
            TickAt(form, unseen, ms);
            form.AfterMessage();
        }
        ASSERT_TRUE(form.CountdownState().Running()) << "no first show yet";
        EXPECT_EQ(Notes{}, unseen.notifications.Take());
        EXPECT_EQ(0, unseen.notifications.icons);
    }
}

// A program that exited before the mark, the list not refreshed since, is
// named by no warning.
TEST_F(EndStep, AProgramGoneBeforeTheMarkIsNamedByNoWarning)
{
    auto child = StartTestProgram({L"--window", L"Leaves early"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 65'000, child.Id());
    ::TerminateProcess(child.Handle(), 3);
    ASSERT_EQ(3u, child.WaitExit(10000));
    system.notifications.Take();
    TickAt(form, 5000);
    const Notes notes = system.notifications.Take();
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(0u, notes[0].rfind(L"tip Halvetor: 0:01:00", 0)) << testsupport::Narrow(notes[0]);
}

// Whatever way the countdown or Halvetor ends, the icon goes: it stays
// while the program is being closed, goes after it was ended (Explorer may
// be slow to answer), and before anything is said.
TEST_F(EndStep, TheIconGoesOnEveryWayOutAfterTheEndBeforeAnythingIsSaid)
{
    // Notes whether an icon was still in the area when the program was ended.
    class NotingEnd : public ScriptedProcesses {
    public:
        NotingEnd(core::ProcessList& real, testsupport::RecordedNotifications& area)
            : ScriptedProcesses(real), area_(area)
        {
        }
        core::EndResult Terminate(const core::ProcessIdentity& process) override
        {
            iconsWhenEnded.push_back(area_.icons);
            return ScriptedProcesses::Terminate(process);
        }
        std::vector<int> iconsWhenEnded;

    private:
        testsupport::RecordedNotifications& area_;
    };

    enum class WayOut { End, FailedEnd, ErrorReport, WindowClosed, ClosedWhileClosing, WindowGone };
    const struct {
        const char* what;
        WayOut way;
    } ways[] = {
        {"the end", WayOut::End},
        {"a failed end", WayOut::FailedEnd},
        {"an error report", WayOut::ErrorReport},
        {"the window closed", WayOut::WindowClosed},
        {"the window closed while the program is being closed", WayOut::ClosedWhileClosing},
        {"the window gone with Halvetor", WayOut::WindowGone},
    };
    for (const auto& r : ways) {
        SCOPED_TRACE(r.what);
        // It won't go when asked: the end forces it.
        auto child = StartTestProgram({L"--window", L"Any way out", L"--ignore-close"});
        testsupport::FakeSystem exits;
        exits.timeKey = location;
        // Whether an icon was still in the area when something was said.
        std::vector<int> iconsWhenSaid;
        exits.dialogs.beforeEach = [&] { iconsWhenSaid.push_back(exits.notifications.icons); };
        NotingEnd ending(exits.processes, exits.notifications);
        exits.processesRole = &ending;
        if (r.way == WayOut::FailedEnd)
            ending.end = core::EndResult{core::EndStage::TerminateFailed, ERROR_ACCESS_DENIED};
        if (r.way == WayOut::ErrorReport)
            ending.failure = L"Snapshot broke";
        {
            ui::TForm1 form(::GetModuleHandleW(nullptr), exits);
            Start(form, 2000, child.Id());
            ASSERT_EQ(1, exits.notifications.icons);
            if (r.way == WayOut::WindowClosed) {
                ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
            } else if (r.way != WayOut::WindowGone) {
                TickAt(form, exits, 2000);
                EXPECT_EQ(1, exits.notifications.icons) << "while the program is being closed";
                if (r.way == WayOut::ClosedWhileClosing)
                    ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
                else
                    CloseOver(form, exits, 2000);
            }
            if (r.way != WayOut::WindowGone) {
                EXPECT_EQ(0, exits.notifications.icons) << "with the window still there";
            }
        }
        EXPECT_EQ(0, exits.notifications.icons);
        EXPECT_EQ(L"remove", exits.notifications.calls.back());
        EXPECT_EQ(1, std::count(exits.notifications.calls.begin(), exits.notifications.calls.end(), L"remove"));
        const bool says = r.way == WayOut::FailedEnd || r.way == WayOut::ErrorReport;
        EXPECT_EQ(says ? std::vector<int>{0} : std::vector<int>{}, iconsWhenSaid);
        const bool ends = r.way == WayOut::End || says;
        EXPECT_EQ(ends ? std::vector<int>{1} : std::vector<int>{}, ending.iconsWhenEnded);
        const bool forced = r.way == WayOut::End;
        EXPECT_EQ(forced ? 0u : static_cast<DWORD>(STILL_ACTIVE), child.WaitExit(forced ? 10000 : 0));
        MSG quit;
        ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE); // a closed main window's
    }
}

// No notification area (no Explorer, a kiosk shell): the icon is asked for
// once, nothing is said, and the countdown runs to its end. A new taskbar is
// asked again.
TEST_F(EndStep, WithoutANotificationAreaNothingIsSaidAndTheCountdownGoesOn)
{
    auto child = StartTestProgram({L"--window", L"Kiosk"});
    system.notifications.area = false;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 65'000, child.Id());
    TickAt(form, 1000);
    TickAt(form, 5000);
    EXPECT_EQ(Notes{L"add Halvetor: 0:01:05, " + Listed(child.Id())->text}, system.notifications.Take());
    ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(1u, system.notifications.Take().size()) << "asked again";
    TickAt(form, 65'000);
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10000));
    CloseOver(form, 65'000);
    EXPECT_EQ(1, system.terminations);
    EXPECT_TRUE(system.messages.empty());
    EXPECT_TRUE(system.errors.empty());
}

// Explorer may be too busy to answer at sign-in: the area is asked again
// now and then, and the icon comes once it answers.
TEST_F(EndStep, AnAreaThatRefusedIsAskedAgainLater)
{
    system.listsWindows = false;
    system.notifications.area = false;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 65'000);
    system.notifications.Take();
    system.notifications.area = true;
    for (int second = 1; second <= 10 && system.notifications.icons == 0; ++second)
        TickAt(form, second * 1000);
    EXPECT_EQ(1, system.notifications.icons);
    EXPECT_EQ(Notes{L"add Halvetor: 0:00:55"}, system.notifications.Take());
}

// Explorer started again: its notification area knows no icon of ours.
TEST_F(EndStep, ANewTaskbarGetsTheIconAgain)
{
    system.listsWindows = false;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 65'000);
    TickAt(form, 2000);
    system.notifications.Take();
    ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ((Notes{L"remove", L"add Halvetor: 0:01:03"}), system.notifications.Take());
    EXPECT_EQ(1, system.notifications.icons);
    TickAt(form, 3000);
    EXPECT_EQ(Notes{L"tip Halvetor: 0:01:02"}, system.notifications.Take());
}

// Explorer started again while the program is being closed: the new area
// gets the icon back, its tip saying that the program is being closed, and
// it goes once the program has gone.
TEST_F(EndStep, ANewTaskbarWhileTheProgramIsBeingClosedGetsTheClosingsIcon)
{
    auto child = StartTestProgram({L"--window", L"Closed across a new taskbar", L"--ignore-close"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    Start(form, 2000, child.Id());
    TickAt(form, 2000);
    ASSERT_TRUE(form.ClosingUnderWay());
    system.notifications.Take();
    system.SetClockMs(4000);
    ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ((Notes{L"remove", L"add Halvetor: zatváram " + entry->text + L", ukončím o 8 s"}),
              system.notifications.Take());
    EXPECT_EQ(1, system.notifications.icons);
    EXPECT_TRUE(form.ClosingUnderWay());
    system.SetClockMs(2000 + core::kCloseGraceMs);
    form.AfterMessage();
    EXPECT_EQ(0u, child.WaitExit(10000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 5000));
    EXPECT_EQ(Notes{L"remove"}, system.notifications.Take());
    EXPECT_EQ(0, system.notifications.icons);
    EXPECT_EQ(1, system.terminations);
}

// A click on the icon or its notification, or the keyboard's choice of it,
// brings the window back, forward, with the focus in the time picker.
TEST_F(EndStep, ChoosingTheIconOrItsNotificationRestoresTheWindowWithTheFocusInThePicker)
{
    system.listsWindows = false;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.Show(SW_SHOWNORMAL);
    Start(form, 65'000);
    const struct {
        const char* what;
        UINT event;
        bool minimised; // or in front already, the focus in the list
        bool chooses;
    } events[] = {
        {"a click", NIN_SELECT, true, true},
        {"the keyboard", NIN_KEYSELECT, true, true},
        {"a click on the notification", NIN_BALLOONUSERCLICK, true, true},
        {"a click, the window in front", NIN_SELECT, false, true},
        {"the pointer only passing", WM_MOUSEMOVE, true, false},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(e.what);
        ::SetFocus(form.CB1.Handle());
        if (e.minimised)
            ::ShowWindow(form.Handle(), SW_MINIMIZE);
        system.broughtToFront.clear();
        ::SendMessageW(form.Handle(), sys::kNotificationIconMessage, MAKEWPARAM(10, 20), MAKELPARAM(e.event, 1));
        EXPECT_EQ(!e.chooses, ::IsIconic(form.Handle()) != FALSE);
        EXPECT_EQ(e.chooses ? std::vector<HWND>{form.Handle()} : std::vector<HWND>{}, system.broughtToFront);
        if (e.chooses) {
            EXPECT_EQ(form.DateTimePicker1.Handle(), ::GetFocus());
        }
        ::ShowWindow(form.Handle(), SW_RESTORE);
    }
}

} // namespace
