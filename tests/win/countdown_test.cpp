// The remembered time in the registry, the end step against real processes,
// and the countdown as the main window runs it.
#include <objbase.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "countdown/end_program.h"
#include "countdown/remembered_time.h"
#include "platform/application.h"
#include "platform/error.h"
#include "ui/Unit1.h"
#include "win/support.h"

using testsupport::StartTestProgram;

namespace {

const platform::TimeFormatSettings k24Hour{false, false, false, L"", L"", L":", L"."};
constexpr platform::TimeOfDayMs kDesignTime = ((12 * 60 + 15) * 60 + 57) * 1000 + 125;

std::vector<std::wstring> reports;
std::vector<std::wstring> messages;
int terminations = 0;
void RecordReport(HWND, const std::wstring& text, const std::wstring&) { reports.push_back(text); }
void RecordMessage(const std::wstring& text) { messages.push_back(text); }
void RecordTerminate() { ++terminations; }

// The monotonic clock, moved by hand; in 100 ns units.
constexpr ULONGLONG kClockStart = 5'000'000'000;
ULONGLONG clockNow = kClockStart;
BOOL WINAPI ReadClock(PULONGLONG now)
{
    *now = clockNow;
    return TRUE;
}
void SetClockMs(ULONGLONG msSinceStart) { clockNow = kClockStart + msSinceStart * 10'000; }

HWND foreground = nullptr;
HWND WINAPI Foreground() { return foreground; }

// What the taskbar button was told.
class RecordedTaskbar : public platform::TaskbarButton {
public:
    void Reconnect() override { calls.push_back("reconnect"); }
    void SetProgress(HWND, std::uint64_t completed, std::uint64_t total) override
    {
        calls.push_back("progress " + std::to_string(completed) + "/" + std::to_string(total));
    }
    void Clear(HWND) override { calls.push_back("clear"); }
    void Flash(HWND) override { calls.push_back("flash"); }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    std::vector<std::string> calls;
};

// A key of its own under HKEY_CURRENT_USER of the private prefix, removed afterwards.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        location.keyPath = L"Software\\HalvetorTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"_"
                           + std::wstring(name.begin(), name.end());
        reports.clear();
        messages.clear();
        terminations = 0;
        clockNow = kClockStart;
        foreground = nullptr;
        platform::Application.Report = RecordReport;
    }
    void TearDown() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, location.keyPath.c_str());
        platform::Application.Report = nullptr;
    }

    void StoreRaw(DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, (location.keyPath + L"\\Cas").c_str(), 0,
                                                   nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        platform::UniqueRegKey owned(key);
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key, L"Hodnota", 0, type, static_cast<const BYTE*>(data), size));
    }
    void StoreText(const std::wstring& text)
    {
        StoreRaw(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring ReadRaw(DWORD& type)
    {
        wchar_t buffer[64] = {};
        DWORD size = sizeof(buffer);
        ::RegGetValueW(HKEY_CURRENT_USER, (location.keyPath + L"\\Cas").c_str(), L"Hodnota", RRF_RT_ANY, &type,
                       buffer, &size);
        return buffer;
    }

    TForm1::Services FormServices()
    {
        TForm1::Services services;
        services.rememberedTime = location;
        services.showMessage = RecordMessage;
        services.terminate = RecordTerminate;
        services.unbiasedTime = ReadClock;
        services.foregroundWindow = Foreground;
        services.taskbar = &taskbar;
        return services;
    }

    // Sets the time and presses start, the window shown: the countdown off before.
    static void Start(TForm1& form, platform::TimeOfDayMs time)
    {
        form.Timer1.SetEnabled(false);
        form.DateTimePicker1.SetTime(time);
        form.BitBtn1Click();
    }

    countdown::RememberedTimeLocation location;
    RecordedTaskbar taskbar;
};

using RememberedTime = RegistryFixture;

TEST_F(RememberedTime, StoresTheTimeTextAsAStringAndReadsItBack)
{
    countdown::StoreCountdownTime(location, 150'000, k24Hour);
    DWORD type = 0;
    EXPECT_EQ(L"0:02:30", ReadRaw(type));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(150'000, countdown::LoadCountdownTime(location, k24Hour));
}

TEST_F(RememberedTime, LoadsOneMinuteWhenNothingIsStoredAndCreatesNothing)
{
    EXPECT_EQ(60'000, countdown::LoadCountdownTime(location, k24Hour));
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, location.keyPath.c_str(), 0, KEY_READ, &key));
}

TEST_F(RememberedTime, ReadsHoursAndMinutesWithoutSeconds)
{
    StoreText(L"1:00");
    EXPECT_EQ(3'600'000, countdown::LoadCountdownTime(location, k24Hour));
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
            countdown::LoadCountdownTime(location, k24Hour);
            ADD_FAILURE() << "accepted " << testsupport::Narrow(c.text);
        } catch (const platform::Error& e) {
            EXPECT_EQ(c.message, e.message());
        }
    }
}

TEST_F(RememberedTime, BadStoredDataIsReportedAndLeavesThePickerAndTheList)
{
    StoreText(L"garbage");
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.Show(SW_SHOWNOACTIVATE);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(L"'garbage' is not a valid time.", reports[0]);
    EXPECT_EQ(kDesignTime, form.DateTimePicker1.Time());
    EXPECT_GT(form.CB1.ItemCount(), 0);
    EXPECT_FALSE(form.Timer1.Enabled());
}

// A volatile parent refuses lasting children: the key path can't be created.
class UncreatableKey : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        HKEY parent = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, location.keyPath.c_str(), 0, nullptr,
                                                   REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr));
        ::RegCloseKey(parent);
        cleanup = location.keyPath;
        location.keyPath += L"\\Halvetor";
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
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.Timer1.SetEnabled(false);
    ::SendMessageW(form.BitBtn1.Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(L"Failed to create key " + location.keyPath + L".", reports[0]);
    EXPECT_FALSE(form.Timer1.Enabled());
}

TEST_F(UncreatableKey, LoadFallsBackToTheDefault)
{
    EXPECT_EQ(60'000, countdown::LoadCountdownTime(location, k24Hour));
}

// ---- the end step ----

class EndStep : public RegistryFixture {
protected:
    static int IndexOf(const TForm1& form, DWORD processId)
    {
        const auto& entries = form.Programs();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].processId == processId)
                return static_cast<int>(i);
        return -1;
    }
    // A process's entry as a rebuild of the list finds it.
    static std::optional<programs::ProgramEntry> Listed(DWORD processId)
    {
        bool listed = false;
        for (programs::ProgramEntry& entry : programs::BuildProgramList({}, listed))
            if (entry.processId == processId)
                return std::move(entry);
        return std::nullopt;
    }
};

TEST_F(EndStep, EndsTheChosenProgramWithExitCodeZero)
{
    auto child = StartTestProgram({L"--window", L"Doomed"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    EXPECT_EQ(countdown::EndOutcome::Ended, countdown::EndChosenProgram(&*entry));
    EXPECT_EQ(0u, child.WaitExit(10000));
}

TEST_F(EndStep, AProgramThatHasExitedIsNotEndedAgain)
{
    auto child = StartTestProgram({L"--window", L"Leaving", L"--exit-after", L"200"});
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    ASSERT_EQ(7u, child.WaitExit(10000));
    EXPECT_EQ(countdown::EndOutcome::Gone, countdown::EndChosenProgram(&*entry));
    EXPECT_EQ(7u, child.WaitExit(0));
}

// The program exits by itself, with the code that also means "still
// active", just as it is being ended; ending it is then refused.
HANDLE exitingChild = nullptr;
BOOL WINAPI ExitsFirst(HANDLE, UINT)
{
    ::TerminateProcess(exitingChild, STILL_ACTIVE);
    ::WaitForSingleObject(exitingChild, 10000);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST_F(EndStep, AProgramThatExitedWithTheStillActiveCodeCountsAsGone)
{
    auto child = StartTestProgram({L"--window", L"Exits with 259"});
    exitingChild = child.Handle();
    const auto entry = Listed(child.Id());
    ASSERT_TRUE(entry);
    countdown::EndServices services;
    services.terminateProcess = ExitsFirst;
    EXPECT_EQ(countdown::EndOutcome::Gone, countdown::EndChosenProgram(&*entry, services));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), child.WaitExit(0));
}

TEST_F(EndStep, AProcessWithAnotherCreationTimeIsNotEnded)
{
    auto child = StartTestProgram({L"--window", L"Reused id"});
    const auto listed = Listed(child.Id());
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->creationTime.has_value());
    auto other = *listed;
    *other.creationTime += 1;
    EXPECT_EQ(countdown::EndOutcome::Gone, countdown::EndChosenProgram(&other));
    EXPECT_TRUE(child.Running());
}

TEST_F(EndStep, NothingSelectedEndsNothing)
{
    EXPECT_EQ(countdown::EndOutcome::NothingSelected, countdown::EndChosenProgram(nullptr));
}

BOOL WINAPI RefuseTerminate(HANDLE, UINT)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST_F(EndStep, TheLastTickEndsTheSelectedProgramAndAsksToTerminate)
{
    auto child = StartTestProgram({L"--window", L"Countdown target"});
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.NaplnCB();
    form.CB1.SetItemIndex(IndexOf(form, child.Id()));
    Start(form, 2000);
    EXPECT_TRUE(form.Timer1.Enabled());

    SetClockMs(1000);
    form.Timer1Timer();
    EXPECT_EQ(1000, form.DateTimePicker1.Time());
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(form.Timer1.Enabled());
    SetClockMs(2000);
    form.Timer1Timer();
    EXPECT_EQ(0, form.DateTimePicker1.Time());
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(0u, child.WaitExit(10000));
    EXPECT_EQ(1, terminations);
    EXPECT_TRUE(messages.empty());
}

// Ticks held back show the time left when they come, and the end comes when
// the deadline passes: with the last tick timed to it, or, while the queue
// keeps timer messages back, after whatever message comes next.
TEST_F(EndStep, LateTicksShowTheTimeLeftAndTheEndKeepsTheDeadline)
{
    auto child = StartTestProgram({L"--window", L"Deadline target"});
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.NaplnCB();
    form.CB1.SetItemIndex(IndexOf(form, child.Id()));
    Start(form, 8000);

    struct Tick {
        ULONGLONG atMs;
        platform::TimeOfDayMs shown;
        UINT interval;
    } ticks[] = {
        {1003, 7000, 1000},
        {6200, 2000, 1000}, // five seconds held back
        {7400, 1000, 600},  // the last tick comes at the deadline
    };
    for (const auto& t : ticks) {
        SetClockMs(t.atMs);
        form.Timer1Timer();
        EXPECT_EQ(t.shown, form.DateTimePicker1.Time()) << t.atMs;
        EXPECT_EQ(t.interval, form.Timer1.Interval) << t.atMs;
    }
    SetClockMs(7999);
    form.KeepDeadline();
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_TRUE(child.Running());
    SetClockMs(8000);
    form.KeepDeadline();
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(0u, child.WaitExit(10000));
    EXPECT_EQ(1, terminations);
}

// The picker as the user edits it: the control tells its parent.
void EditPicker(TForm1& form, platform::TimeOfDayMs time)
{
    form.DateTimePicker1.SetTime(time);
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = form.DateTimePicker1.Handle();
    change.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(form.DateTimePicker1.Handle()));
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.st = form.DateTimePicker1.DateTime();
    ::SendMessageW(form.Handle(), WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

TEST_F(EndStep, StartingAgainKeepsTheDeadlineAndAnEditSetsANewOne)
{
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.CB1.SetItemIndex(-1); // nothing to end: the countdown only stops
    Start(form, 60'000);

    SetClockMs(3000);
    form.Timer1Timer();
    form.BitBtn1Click(); // the time is stored again; the deadline stands
    EXPECT_EQ(57'000, countdown::LoadCountdownTime(location, k24Hour));
    SetClockMs(10'000);
    form.Timer1Timer();
    EXPECT_EQ(50'000, form.DateTimePicker1.Time());

    EditPicker(form, 1000);
    SetClockMs(10'999);
    form.KeepDeadline();
    EXPECT_TRUE(form.Timer1.Enabled());
    SetClockMs(11'000);
    form.Timer1Timer();
    EXPECT_FALSE(form.Timer1.Enabled()) << "a second after the edit";
    EXPECT_EQ(0, form.DateTimePicker1.Time());

    // Not running: an edit sets nothing going.
    EditPicker(form, 5000);
    EXPECT_FALSE(form.Timer1.Enabled());
}

TEST_F(EndStep, StartedAtMidnightItRunsAFullDay)
{
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.CB1.SetItemIndex(-1);
    Start(form, 0);
    SetClockMs(1000);
    form.Timer1Timer();
    EXPECT_EQ(86'399'000, form.DateTimePicker1.Time());
    SetClockMs(86'399'999);
    form.KeepDeadline();
    EXPECT_TRUE(form.Timer1.Enabled());
    SetClockMs(86'400'000);
    form.KeepDeadline();
    EXPECT_FALSE(form.Timer1.Enabled());
}

TEST_F(EndStep, ARefusedEndIsReportedAndHalvetorStaysOpen)
{
    auto child = StartTestProgram({L"--window", L"Stubborn"});
    auto services = FormServices();
    services.end.terminateProcess = RefuseTerminate;
    TForm1 form(::GetModuleHandleW(nullptr), services);
    form.NaplnCB();
    form.CB1.SetItemIndex(IndexOf(form, child.Id()));
    Start(form, 1000);
    SetClockMs(1000);
    form.Timer1Timer();

    EXPECT_TRUE(child.Running());
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(0, terminations);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(L"Chyba: Neviem ukončiť zvolený program !", messages[0]);
}

// Without a snapshot of the processes nothing tells whether the program runs.
HANDLE WINAPI NoSnapshot(DWORD, DWORD)
{
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
}
BOOL WINAPI NoFirstEntry(HANDLE, LPVOID)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
FARPROC Replaced(HMODULE module, LPCSTR name, const char* replaced, void* by)
{
    return std::string(name) == replaced ? reinterpret_cast<FARPROC>(by) : ::GetProcAddress(module, name);
}
FARPROC WINAPI SnapshotFails(HMODULE m, LPCSTR name)
{
    return Replaced(m, name, "CreateToolhelp32Snapshot", reinterpret_cast<void*>(&NoSnapshot));
}
FARPROC WINAPI WalkMissing(HMODULE m, LPCSTR name) { return Replaced(m, name, "Process32NextW", nullptr); }
FARPROC WINAPI WalkFails(HMODULE m, LPCSTR name)
{
    return Replaced(m, name, "Process32FirstW", reinterpret_cast<void*>(&NoFirstEntry));
}

TEST_F(EndStep, NoProcessSnapshotIsReportedAndHalvetorStaysOpen)
{
    auto child = StartTestProgram({L"--window", L"Unseen"});
    for (auto find : {SnapshotFails, WalkMissing, WalkFails}) {
        messages.clear();
        auto services = FormServices();
        services.end.findFunction = find;
        TForm1 form(::GetModuleHandleW(nullptr), services);
        form.NaplnCB();
        form.CB1.SetItemIndex(IndexOf(form, child.Id()));
        SetClockMs(0);
        Start(form, 1000);
        SetClockMs(1000);
        form.Timer1Timer();

        EXPECT_FALSE(form.Timer1.Enabled());
        EXPECT_EQ(0, terminations);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(L"Chyba: Neviem ukončiť zvolený program !", messages[0]);
    }
    EXPECT_TRUE(child.Running());
}

// Wine lets a user open every process for ending; these stand in for the
// refusals Windows gives for elevated programs and other users' programs.
DWORD openError = ERROR_SUCCESS;
HANDLE WINAPI OpenFailingForEnd(DWORD access, BOOL inherit, DWORD id)
{
    if (access & PROCESS_TERMINATE) {
        ::SetLastError(openError);
        return nullptr;
    }
    return ::OpenProcess(access, inherit, id);
}

TEST_F(EndStep, AProgramThisUserMayNotEndIsToldAtTheStart)
{
    struct Case {
        const char* what;
        DWORD error;
        bool refused;
    } cases[] = {
        {"access denied", ERROR_ACCESS_DENIED, true},
        {"gone meanwhile", ERROR_INVALID_PARAMETER, false},
    };
    auto child = StartTestProgram({L"--window", L"Elevated"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        openError = c.error;
        auto services = FormServices();
        services.end.openProcess = OpenFailingForEnd;
        TForm1 form(::GetModuleHandleW(nullptr), services);
        form.NaplnCB();
        form.CB1.SetItemIndex(IndexOf(form, child.Id()));
        Start(form, 7000);

        EXPECT_EQ(7000, countdown::LoadCountdownTime(location, k24Hour)) << "stored all the same";
        EXPECT_EQ(!c.refused, form.Timer1.Enabled());
        EXPECT_EQ(c.refused ? 1u : 0u, messages.size());
        if (c.refused) {
            EXPECT_EQ(L"Chyba: Neviem ukončiť zvolený program !", messages.at(0));
        }
    }
    EXPECT_TRUE(child.Running());
}

TEST_F(EndStep, TheTaskbarButtonShowsTheProgressAndFlashesInTheLastTenSecondsUnlessActive)
{
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    form.CB1.SetItemIndex(-1);
    Start(form, 12'000);
    using Calls = std::vector<std::string>;
    EXPECT_EQ(Calls{"progress 0/12000"}, taskbar.Take());

    SetClockMs(1000);
    form.Timer1Timer();
    EXPECT_EQ(Calls{"progress 1000/12000"}, taskbar.Take());
    SetClockMs(2000);
    form.Timer1Timer();
    EXPECT_EQ((Calls{"progress 2000/12000", "flash"}), taskbar.Take());
    foreground = form.Handle();
    SetClockMs(3000);
    form.Timer1Timer();
    EXPECT_EQ(Calls{"progress 3000/12000"}, taskbar.Take()) << "the window is active";

    // Explorer started again.
    ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ((Calls{"reconnect", "progress 3000/12000"}), taskbar.Take());

    SetClockMs(12'000);
    form.Timer1Timer();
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
            auto services = FormServices();
            services.taskbar = nullptr;
            TForm1 form(::GetModuleHandleW(nullptr), services);
            form.CB1.SetItemIndex(-1);
            Start(form, 3000);
            SetClockMs(1000);
            form.Timer1Timer();
            ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
            SetClockMs(2000);
            form.Timer1Timer();
            SetClockMs(3000);
            form.KeepDeadline();
            EXPECT_FALSE(form.Timer1.Enabled());
        }
        if (SUCCEEDED(initialised))
            ::CoUninitialize();
        clockNow = kClockStart;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(EndStep, ShowingTheWindowSwitchesTheCountdownOffAndLoadsTheStoredTime)
{
    StoreText(L"0:02:30");
    TForm1 form(::GetModuleHandleW(nullptr), FormServices());
    EXPECT_TRUE(form.Timer1.Enabled()) << "a timer is created enabled";
    form.Show(SW_SHOWNOACTIVATE);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(150'000, form.DateTimePicker1.Time() % (24 * 3'600'000));
    EXPECT_TRUE(reports.empty());
}

} // namespace
