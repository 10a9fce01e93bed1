// The countdown as a user runs it: a remembered time, a program picked from
// the list, the start button, and what is left running at zero. Run under
// more than one locale by scripts/test-e2e.sh; the expected time texts come
// from the locale in force.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "core/countdown/closing.h"
#include "e2e/halvetor_process.h"
#include "e2e/posted_input.h"

using e2e::HalvetorProcess;
using testsupport::Narrow;

namespace {

// Milliseconds since some fixed point, for the loose bounds on when the end comes.
ULONGLONG Now()
{
    return ::GetTickCount64();
}

std::wstring LocaleInfo(LCTYPE type)
{
    wchar_t text[32] = {};
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 32) > 0 ? text : L"";
}

std::string Show(const std::vector<std::wstring>& entries)
{
    std::string all;
    for (const auto& e : entries)
        all += "\n  " + Narrow(e);
    return all;
}

std::string Show(const std::optional<std::wstring>& stored)
{
    if (!stored)
        return "(nothing)";
    std::string quoted = "\"";
    quoted += Narrow(*stored);
    return quoted += '"';
}

// Leaves the stored time, and its key, as the tests found them.
class Countdown : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script names the clock it set the locale for; a locale that did
        // not reach Wine would otherwise go unnoticed.
        const std::wstring itime = LocaleInfo(LOCALE_ITIME);
        if (const char* clock = std::getenv("HALVETOR_E2E_CLOCK")) {
            ASSERT_EQ(std::string(clock) == "24" ? L"1" : L"0", itime)
                << "LOCALE_ITIME, wanted a " << clock << "-hour clock";
        }
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
        RecordProperty("locale", Narrow(name));
        RecordProperty("five_seconds", Narrow(e2e::LocaleTimeText(0, 0, 5)));
    }

    // Our own program, picked in Halvetor's list.
    static void SelectOwn(const HalvetorProcess& halvetor, const std::wstring& title)
    {
        const int index = halvetor.IndexOf(title + L" (testprog.exe)");
        ASSERT_GE(index, 0) << Narrow(title) << " not listed:" << Show(halvetor.Entries());
        halvetor.Select(index);
        ASSERT_EQ(index, halvetor.Selection());
    }

private:
    const e2e::StoredTimeKept kept_;
};

TEST_F(Countdown, EndsThePickedProgramAtZeroAndKeepsTheTimeItStartedWith)
{
    const std::wstring fiveSeconds = e2e::LocaleTimeText(0, 0, 5);
    e2e::SetStoredTime(fiveSeconds);
    auto target = e2e::StartTarget({L"--window", L"Ended at zero"});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Ended at zero"));
    // Loaded on show already; what is found later was written by the start.
    e2e::SetStoredTime(std::nullopt);

    const ULONGLONG pressed = Now();
    halvetor.PressStart();
    EXPECT_EQ(Show(fiveSeconds), Show(e2e::StoredTime())) << "stored on start";

    EXPECT_EQ(e2e::kClosedAsAsked, target.WaitExit(5000 + e2e::kPatience)) << "the picked program was not closed";
    const ULONGLONG ended = Now() - pressed;
    EXPECT_GE(ended, 4000u) << "ended too early for a five-second countdown";
    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit())) << "Halvetor's own exit code at zero";
    // The countdown ran from what was stored, not from the one-minute default.
    EXPECT_LT(ended, 50000u);
    EXPECT_EQ(Show(fiveSeconds), Show(e2e::StoredTime())) << "the start time, not the time at zero";
}

// A program that keeps its work when its window is closed keeps it at zero:
// it is asked to close as its close button would, writes its file, and exits
// with its own code; Halvetor closes as soon as it has gone.
TEST_F(Countdown, AProgramThatKeepsItsWorkWhenClosedKeepsItAtZero)
{
    const std::wstring saved = testsupport::BinDirectory() + L"e2e_saved_" + std::to_wstring(::GetCurrentProcessId())
                               + L".txt";
    ::DeleteFileW(saved.c_str());
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, 3));
    auto target = e2e::StartTarget({L"--window", L"Keeps its work", L"--close-writes", saved});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Keeps its work"));
    halvetor.PressStart();

    EXPECT_EQ(e2e::kClosedAsAsked, target.WaitExit(3000 + e2e::kPatience)) << "not closed as asked";
    const ULONGLONG exited = Now();
    std::ifstream file(std::filesystem::path(saved), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    ::DeleteFileW(saved.c_str());
    EXPECT_FALSE(written.empty()) << "its work was not written";
    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit())) << "Halvetor's own exit code at zero";
    EXPECT_LT(Now() - exited, 1000u) << "Halvetor closed long after the program had gone";
}

// The console window of a process, as Windows names its owner: the console's first process.
HWND ConsoleWindowOf(DWORD processId)
{
    HWND found = nullptr;
    while ((found = ::FindWindowExW(nullptr, found, L"ConsoleWindowClass", nullptr))) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == processId)
            return found;
    }
    return nullptr;
}

// Every child process of a parent running the named program.
std::vector<DWORD> ChildrenRunning(DWORD parent, const wchar_t* exe)
{
    std::vector<DWORD> children;
    const sys::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = snapshot && ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry))
        if (entry.th32ParentProcessID == parent && ::lstrcmpiW(entry.szExeFile, exe) == 0)
            children.push_back(entry.th32ProcessID);
    return children;
}

// cmd.exe in a console window of its own, titled, with the test programs it
// started in it (console_testprog.exe); each is ended with the driver should
// the test fail.
struct OwnConsole {
    sys::UniqueProcess shell;
    sys::UniqueKernelHandle thread;
    std::vector<sys::UniqueProcess> programs;
    HWND window = nullptr; // none where the console opened in a terminal

    void EndAll()
    {
        for (const auto& program : programs)
            ::TerminateProcess(program.get(), 0);
        ::TerminateProcess(shell.get(), 0);
    }
};

// Runs `cmd.exe /k "title <title>& <commands>"` and waits for that many test
// programs in it and its window.
OwnConsole StartConsole(const std::wstring& title, const std::wstring& commands, size_t programs)
{
    OwnConsole console;
    std::wstring command = L"cmd.exe /k \"title " + title + L"& " + commands + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                          &startup, &started))
        return console;
    console.shell.reset(started.hProcess);
    console.thread.reset(started.hThread);
    e2e::EndWithDriver(console.shell.get());
    std::vector<DWORD> ids;
    testsupport::PumpUntil(
        [&] { return (ids = ChildrenRunning(started.dwProcessId, L"console_testprog.exe")).size() >= programs; },
        e2e::kPatience);
    for (DWORD id : ids) {
        // What the driver's job takes (PROCESS_SET_QUOTA with PROCESS_TERMINATE), the waits and the exit code.
        sys::UniqueProcess program(::OpenProcess(
            PROCESS_SET_QUOTA | PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
        if (program) {
            e2e::EndWithDriver(program.get());
            console.programs.push_back(std::move(program));
        }
    }
    testsupport::PumpUntil([&] { return (console.window = ConsoleWindowOf(started.dwProcessId)); }, e2e::kPatience);
    return console;
}

// The console window's entry, listed under cmd.exe; -1 when it is not listed.
int ConsoleEntry(const HalvetorProcess& halvetor, const std::wstring& title)
{
    const auto entries = halvetor.Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].find(title) != std::wstring::npos && entries[i].ends_with(L"(cmd.exe)"))
            return static_cast<int>(i);
    return -1;
}

// On Windows a console window is listed under the console's first process,
// here cmd.exe. At zero the window is asked to close, as its close button
// does: Windows closes every program in it (CTRL_CLOSE_EVENT), the program
// started in it too, well within the grace, and the window goes with them.
TEST_F(Countdown, OnWindowsEveryProgramInAChosenConsoleWindowClosesWithItAtZero)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: Wine's console host owns its console windows";
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, 3));
    const std::wstring record = testsupport::BinDirectory() + L"console_close_"
                                + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    ::DeleteFileW(record.c_str());
    OwnConsole console = StartConsole(L"Halvetor console test",
                                      L"\"" + testsupport::BinDirectory()
                                          + L"console_testprog.exe\" --hidden \"In the console\" --record-close \""
                                          + record + L"\"",
                                      1);
    ASSERT_TRUE(console.shell) << "cmd.exe did not start";
    ASSERT_EQ(1u, console.programs.size()) << "the program in the console did not start";
    if (!console.window) {
        console.EndAll();
        GTEST_SKIP() << "the console opened in another host than the system's console window (a terminal)";
    }
    const HANDLE shell = console.shell.get(), child = console.programs[0].get();

    HalvetorProcess halvetor;
    const int index = ConsoleEntry(halvetor, L"Halvetor console test");
    ASSERT_GE(index, 0) << "the console window is not listed under cmd.exe:" << Show(halvetor.Entries());
    halvetor.Select(index);
    const ULONGLONG pressed = Now();
    halvetor.PressStart();

    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(child, 3000 + e2e::kPatience))
        << "the program in the console lives on";
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(shell, e2e::kPatience)) << "cmd.exe lives on";
    const ULONGLONG gone = Now() - pressed;
    EXPECT_LT(gone, 3000u + 10'000u) << "gone only once the grace was over: ended by force";
    DWORD childCode = 0, shellCode = 0;
    ::GetExitCodeProcess(child, &childCode);
    ::GetExitCodeProcess(shell, &shellCode);
    // A forced end's code is 0; the console's close ends them otherwise.
    EXPECT_EQ(e2e::kClosedAsAsked, childCode) << "the program in it was not closed with the console";
    EXPECT_NE(0u, shellCode) << "cmd.exe was ended by force";
    std::ifstream recorded{std::filesystem::path(record)};
    EXPECT_TRUE(recorded.good()) << "the program in it was never told of the console's close";
    recorded.close();
    ::DeleteFileW(record.c_str());
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(console.window); }, e2e::kPatience))
        << "the window stays";
    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit())) << "Halvetor's own exit code at zero";
}

// The console host closes the programs in a console one at a time, each
// given the system's hung-app timeout (5 s) for its clean-up: three that take
// 4.5 s each need 13.5 s, longer than the grace. Nothing of the console is
// forced meanwhile: each program finishes its clean-up and exits with its
// own code.
TEST_F(Countdown, OnWindowsAConsoleWhoseProgramsTakeTheirTimeToCloseIsLetFinish)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: Wine's console host owns its console windows";
    constexpr size_t kPrograms = 3;
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, 3));
    const std::wstring exe = testsupport::BinDirectory() + L"console_testprog.exe";
    std::vector<std::wstring> records;
    // Two started in the background of the shell, the last in front.
    std::wstring commands;
    for (size_t i = 0; i < kPrograms; ++i) {
        records.push_back(testsupport::BinDirectory() + L"console_slow_" + std::to_wstring(::GetCurrentProcessId())
                          + L"_" + std::to_wstring(i) + L".txt");
        ::DeleteFileW(records.back().c_str());
        commands += i + 1 < kPrograms ? L"start \"\" /b \"" : L"\"";
        commands += exe + L"\" --hidden \"Slow " + std::to_wstring(i) + L"\" --record-close \"" + records.back()
                    + L"\" --close-takes 4500";
        if (i + 1 < kPrograms)
            commands += L"& ";
    }
    OwnConsole console = StartConsole(L"Halvetor slow console test", commands, kPrograms);
    ASSERT_TRUE(console.shell) << "cmd.exe did not start";
    ASSERT_EQ(kPrograms, console.programs.size()) << "the programs in the console did not start";
    if (!console.window) {
        console.EndAll();
        GTEST_SKIP() << "the console opened in another host than the system's console window (a terminal)";
    }

    HalvetorProcess halvetor;
    const int index = ConsoleEntry(halvetor, L"Halvetor slow console test");
    ASSERT_GE(index, 0) << "the console window is not listed under cmd.exe:" << Show(halvetor.Entries());
    halvetor.Select(index);
    halvetor.PressStart();

    for (size_t i = 0; i < console.programs.size(); ++i) {
        SCOPED_TRACE("program " + std::to_string(i) + " in the console");
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
                  ::WaitForSingleObject(console.programs[i].get(), 3000 + core::kConsoleCloseMostMs + e2e::kPatience));
        DWORD code = 0;
        ::GetExitCodeProcess(console.programs[i].get(), &code);
        // A forced end's code is 0; the handler exits with its own once done.
        EXPECT_EQ(e2e::kClosedAsAsked, code) << "ended by force before its clean-up was done";
    }
    for (const std::wstring& record : records) {
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(record.c_str())) << "a clean-up never finished";
        ::DeleteFileW(record.c_str());
    }
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(console.shell.get(), e2e::kPatience));
    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit())) << "Halvetor's own exit code at zero";
}

TEST_F(Countdown, NextStartShowsTheRememberedTime)
{
    struct Case {
        const char* what;
        std::optional<std::wstring> stored;
        std::wstring shown;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, e2e::LocaleTimeText(0, 1, 0)},
        {"a last countdown's time", e2e::LocaleTimeText(0, 0, 5), e2e::LocaleTimeText(0, 0, 5)},
        {"an afternoon time", e2e::LocaleTimeText(13, 2, 3), e2e::LocaleTimeText(13, 2, 3)},
    };
    auto target = e2e::StartTarget({L"--window", L"Picked, never ended"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::SetStoredTime(c.stored);
        HalvetorProcess halvetor;
        ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Picked, never ended"));
        // The picker can't be read from outside; starting writes what it shows.
        e2e::SetStoredTime(L"no time");
        halvetor.PressStart();
        EXPECT_EQ(Show(c.shown), Show(e2e::StoredTime()));
        halvetor.Close();
        EXPECT_EQ(0u, halvetor.WaitExit());
    }
    EXPECT_TRUE(target.Running());
}

TEST_F(Countdown, ClosingHalvetorMidwayLeavesThePickedProgramRunning)
{
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, 4));
    auto target = e2e::StartTarget({L"--window", L"Survives close"});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Survives close"));
    halvetor.PressStart();
    ::Sleep(1500); // a tick or so into the countdown

    halvetor.Close();
    EXPECT_EQ(0u, halvetor.WaitExit());
    EXPECT_TRUE(target.Running());
}

// A refresh during the countdown keeps the chosen program: a window opened
// meanwhile takes its own place in the list and goes on running.
TEST_F(Countdown, RefreshMidwayKeepsTheChosenProgram)
{
    const int seconds = 6; // room to start a program and refresh before zero
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, seconds));
    auto picked = e2e::StartTarget({L"--window", L"Picked first"});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Picked first"));
    const ULONGLONG pressed = Now();
    halvetor.PressStart();

    auto newest = e2e::StartTarget({L"--window", L"Opened last"});
    halvetor.ClickRefresh();
    ASSERT_TRUE(halvetor.WaitUntilListed(L"Opened last (testprog.exe)")) << Show(halvetor.Entries());
    const auto entries = halvetor.Entries();
    const int selection = halvetor.Selection();
    ASSERT_GE(selection, 0) << Show(entries);
    EXPECT_EQ("Picked first (testprog.exe)", Narrow(entries.at(static_cast<size_t>(selection))));
    EXPECT_LT(Now() - pressed, seconds * 1000u - 1000) << "the refresh came late; the test needs more seconds";

    EXPECT_EQ(e2e::kClosedAsAsked, picked.WaitExit(seconds * 1000 + e2e::kPatience))
        << "the chosen program was not closed";
    EXPECT_GE(Now() - pressed, (seconds - 1) * 1000u) << "ended before zero";
    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit())) << "Halvetor's own exit code at zero";
    EXPECT_TRUE(newest.Running()) << "the program opened during the countdown was ended";
}

// The chosen program exits during the countdown and another opens: a refresh
// chooses nothing in its place, and at zero Halvetor only closes.
TEST_F(Countdown, ARefreshNeverEndsAProgramNobodyChose)
{
    const int seconds = 5;
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, seconds));
    auto picked = e2e::StartTarget({L"--window", L"Picked, then gone"});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Picked, then gone"));
    const ULONGLONG pressed = Now();
    halvetor.PressStart();

    ::TerminateProcess(picked.Handle(), 3);
    ASSERT_EQ(3u, picked.WaitExit(e2e::kPatience));
    auto newcomer = e2e::StartTarget({L"--window", L"Opened meanwhile"});
    halvetor.ClickRefresh();
    ASSERT_TRUE(halvetor.WaitUntilListed(L"Opened meanwhile (testprog.exe)")) << Show(halvetor.Entries());
    EXPECT_EQ(-1, halvetor.Selection()) << Show(halvetor.Entries());
    EXPECT_LT(Now() - pressed, seconds * 1000u - 1000) << "the refresh came late; the test needs more seconds";

    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit(seconds * 1000 + e2e::kPatience)))
        << "Halvetor did not close at zero, or not with exit code 0";
    EXPECT_GE(Now() - pressed, (seconds - 1) * 1000u) << "closed before zero";
    EXPECT_TRUE(newcomer.Running()) << "a program nobody chose was ended";
}

// A time left, not a time of day: no AM/PM in a 12-hour locale, hours from
// 0, and the whole of it inside the picker beside its arrows.
void ExpectThePickerShowsOneMinuteWhole(const HalvetorProcess& halvetor, int dpi)
{
    const std::wstring separator = LocaleInfo(LOCALE_STIME);
    const bool leadingZero = LocaleInfo(LOCALE_ITLZERO) == L"1";
    const std::wstring oneMinute = (leadingZero ? L"00" : L"0") + separator + L"01" + separator + L"00";
    const std::wstring shown = halvetor.PickerText();
    EXPECT_EQ(Narrow(oneMinute), Narrow(shown));

    // Measured in the picker's own font: bold Tahoma for the scale.
    const HWND picker = halvetor.Child(DATETIMEPICK_CLASSW).handle;
    LOGFONTW description{};
    description.lfHeight = ::MulDiv(-12, dpi, 96);
    description.lfWeight = FW_BOLD;
    description.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(description.lfFaceName, L"Tahoma", LF_FACESIZE);
    const sys::UniqueFont font(::CreateFontIndirectW(&description));
    sys::WindowDC screen(nullptr);
    sys::SelectGuard select(screen.get(), font.get());
    SIZE text{};
    ::GetTextExtentPoint32W(screen.get(), shown.c_str(), static_cast<int>(shown.size()), &text);
    RECT client{}, arrows{};
    ::GetClientRect(picker, &client);
    if (HWND updown = ::FindWindowExW(picker, nullptr, UPDOWN_CLASSW, nullptr))
        ::GetWindowRect(updown, &arrows);
    EXPECT_LT(text.cx, client.right - (arrows.right - arrows.left))
        << "\"" << Narrow(shown) << "\" is cut by the picker's arrows";
}

// At whatever scale the display has: under Wine the prefix's, on Windows the
// primary monitor's.
TEST_F(Countdown, ThePickerShowsTheTimeLeftWholeAtTheMachinesScale)
{
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 1, 0));
    HalvetorProcess halvetor;
    ExpectThePickerShowsOneMinuteWhole(halvetor, halvetor.Dpi());
    halvetor.Close();
    EXPECT_EQ(0u, halvetor.WaitExit());
}

TEST_F(Countdown, ThePickerShowsTheTimeLeftWholeAt150Percent)
{
    if (!testsupport::UnderWine())
        GTEST_SKIP() << "sets the display scale in HKCU\\Control Panel\\Desktop\\LogPixels, as Wine reads it, "
                        "which the kit does not change on Windows; "
                        "ThePickerShowsTheTimeLeftWholeAtTheMachinesScale checks it at this machine's scale";
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 1, 0));
    std::optional<HalvetorProcess> started;
    {
        const e2e::ScopedLogPixels scale(144);
        started.emplace();
    } // Halvetor took the scale as it started; the prefix has its own back.
    ExpectThePickerShowsOneMinuteWhole(*started, 144);
    started->Close();
    EXPECT_EQ(0u, started->WaitExit());
}

// Windows hands out WM_TIMER only when no other message waits: a queue kept
// busy must not move the end. The driver floods Halvetor's window with
// WM_NULL from before the start until the chosen program is gone.
TEST_F(Countdown, ABusyQueueDoesNotMoveTheEnd)
{
    const int seconds = 5;
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, seconds));
    auto target = e2e::StartTarget({L"--window", L"Ended on time"});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Ended on time"));

    std::atomic<bool> flooding{true};
    std::atomic<long long> posted{0};
    const HWND window = halvetor.MainWindow();
    const HWND list = halvetor.Child(WC_COMBOBOXW).handle;
    // Windows keeps at most 10,000 posted messages in a queue and refuses
    // more; Wine keeps them all, and a flood faster than Halvetor could
    // bury its quit at zero behind hundreds of thousands. As a refused post
    // would on Windows, the driver lets Halvetor catch up now and then.
    constexpr long long kBacklog = 5'000;
    std::thread flood([&] {
        try {
            while (flooding) {
                if (!::PostMessageW(window, WM_NULL, 0, 0))
                    ::Sleep(1); // the queue is full: it stays busy all the same
                else if (++posted % kBacklog == 0)
                    e2e::PostAndWait(list, [] {});
            }
        } catch (const std::runtime_error&) {
            // Halvetor closed at the end, and its list with it.
        }
    });
    LARGE_INTEGER frequency{}, start{}, end{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    halvetor.PressStart();
    const DWORD exit = target.WaitExit(seconds * 1000 + e2e::kPatience);
    ::QueryPerformanceCounter(&end);
    flooding = false;
    flood.join();

    const double late = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart) - seconds;
    std::printf("with a busy queue the %d-second countdown ended %+.3f s from its deadline (%lld messages posted)\n",
                seconds, late, static_cast<long long>(posted));
    RecordProperty("late_ms", static_cast<int>(late * 1000));
    EXPECT_EQ(e2e::kClosedAsAsked, exit) << "the chosen program was not closed";
    EXPECT_GT(late, -0.1) << "ended before the deadline";
    EXPECT_LT(late, 1.0) << "ended late";
    EXPECT_EQ("0x00000000", e2e::ExitCodeText(halvetor.WaitExit())) << "Halvetor's own exit code at zero";
}

// A refresh rebuilds the list inside Halvetor's thread, where the deadline is
// kept: refreshes by clicks one after another for the whole countdown, each
// finding an entry changed, leave the end to the chosen program at the
// deadline. How near to it is a figure of make bench.
TEST_F(Countdown, RefreshesThroughoutDoNotMoveTheEnd)
{
    const int seconds = 3;
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 0, seconds));
    auto target = e2e::StartTarget({L"--window", L"Ended despite refreshes"});
    auto other = e2e::StartTarget({L"--window", L"Retitled meanwhile"});
    const HWND retitled = ::FindWindowW(L"HalvetorTestWindow", L"Retitled meanwhile");
    ASSERT_NE(nullptr, retitled);
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Ended despite refreshes"));

    std::atomic<bool> refreshing{true};
    std::atomic<int> refreshes{0};
    const HWND list = halvetor.Child(WC_COMBOBOXW).handle;
    LARGE_INTEGER frequency{}, start{}, end{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    halvetor.PressStart();
    std::thread clicks([&] {
        try {
            while (refreshing) {
                ::SetWindowTextW(retitled, (L"Retitled meanwhile " + std::to_wstring(refreshes)).c_str());
                e2e::PostAndWait(list, [&] { halvetor.ClickRefresh(); });
                ++refreshes;
            }
        } catch (const std::runtime_error&) {
            // Halvetor closed at the end, and its list with it.
        }
    });
    const DWORD exit = target.WaitExit(seconds * 1000 + e2e::kPatience);
    ::QueryPerformanceCounter(&end);
    refreshing = false;
    clicks.join();

    const double late = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart) - seconds;
    std::printf("refreshed %d times, the %d-second countdown ended %+.3f s from its deadline\n",
                static_cast<int>(refreshes), seconds, late);
    RecordProperty("late_ms", static_cast<int>(late * 1000));
    EXPECT_EQ(e2e::kClosedAsAsked, exit) << "the chosen program was not closed";
    EXPECT_GT(refreshes, seconds) << "the list was not rebuilt throughout";
    EXPECT_GT(late, -0.1) << "ended before the deadline";
    EXPECT_LT(late, 1.0) << "ended late";
    EXPECT_EQ(0u, halvetor.WaitExit());
    EXPECT_TRUE(other.Running()) << "a program nobody chose was ended";
}

// Not a check: how far the end lies from the shown minute. Run by hand with
// --gtest_also_run_disabled_tests --gtest_filter=Countdown.DISABLED_*
TEST_F(Countdown, DISABLED_MeasureOneMinute)
{
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 1, 0));
    auto target = e2e::StartTarget({L"--window", L"Timed minute"});
    HalvetorProcess halvetor;
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Timed minute"));
    LARGE_INTEGER frequency{}, start{}, end{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    halvetor.PressStart();
    ASSERT_EQ(e2e::kClosedAsAsked, target.WaitExit(60000 + e2e::kPatience));
    ::QueryPerformanceCounter(&end);
    const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    std::printf("one-minute countdown ended after %.3f s: %+.3f s from the shown time\n", seconds, seconds - 60.0);
    RecordProperty("ended_after_ms", static_cast<int>(seconds * 1000));
    EXPECT_EQ(0u, halvetor.WaitExit());
}

// ---- the warning a minute before the end, seen from outside ----

// Whether the notification area holds the window's icon: the shell answers
// a change of nothing for an icon it has, and refuses one it hasn't.
bool HasNotificationIcon(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = 1;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The texts of the visible tooltip windows of the process that holds the
// notification area: a balloon is one of them.
struct TooltipSearch {
    DWORD tray;
    std::vector<std::wstring> texts;
};

BOOL CALLBACK CollectShownTooltip(HWND w, LPARAM p)
{
    auto& search = *reinterpret_cast<TooltipSearch*>(p);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    if (owner == search.tray && ::IsWindowVisible(w) && ::lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) {
        wchar_t text[512] = {};
        DWORD_PTR copied = 0;
        ::SendMessageTimeoutW(w, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                              &copied);
        search.texts.push_back(text);
    }
    return TRUE;
}

// The texts of the visible tooltip windows of the process that holds the
// notification area: a balloon is one of them.
std::vector<std::wstring> ShownBalloonTexts()
{
    TooltipSearch search{0, {}};
    ::GetWindowThreadProcessId(::FindWindowW(L"Shell_TrayWnd", nullptr), &search.tray);
    ::EnumWindows(CollectShownTooltip, reinterpret_cast<LPARAM>(&search));
    return search.texts;
}

bool Names(const std::vector<std::wstring>& texts, const std::wstring& entry)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::wstring& t) {
        return t.find(entry) != std::wstring::npos && t.find(L"Uložte si prácu.") != std::wstring::npos;
    });
}

// A countdown of 1:05: no notification names the program before a minute is
// left, one does just after; the icon is there while it runs and gone once
// Halvetor has exited. The balloon is looked for where Wine's explorer shows
// it; Windows 10 and 11 show a toast, which is no window of Explorer's.
TEST_F(Countdown, WarnsOfTheEndFromTheNotificationAreaOnceAMinuteIsLeft)
{
    const std::wstring entry = L"Warned a minute before (testprog.exe)";
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 1, 5));
    auto target = e2e::StartTarget({L"--window", L"Warned a minute before"});
    HalvetorProcess halvetor;
    // Wine's explorer makes its desktop, and the area with it, for the first window shown.
    for (int i = 0; i < 100 && !::FindWindowW(L"Shell_TrayWnd", nullptr); ++i)
        ::Sleep(50);
    if (!::FindWindowW(L"Shell_TrayWnd", nullptr))
        GTEST_SKIP() << "this desktop has no notification area";
    ASSERT_NO_FATAL_FAILURE(SelectOwn(halvetor, L"Warned a minute before"));
    EXPECT_FALSE(HasNotificationIcon(halvetor.MainWindow())) << "before the countdown";

    const ULONGLONG pressing = Now();
    halvetor.PressStart();
    const ULONGLONG pressed = Now();
    EXPECT_TRUE(HasNotificationIcon(halvetor.MainWindow())) << "while the countdown runs";
    // The mark lies between 5 s after pressing began and 5 s after the press was handled.
    const ULONGLONG markFrom = pressing + 5000, markBy = pressed + 5000;
    // Wine's explorer shows a balloon two seconds after it is asked for one.
    const ULONGLONG wineBalloonDelay = 2000;
    if (testsupport::UnderWine()) {
        std::optional<ULONGLONG> seen;
        while (Now() < markBy + 2000 + wineBalloonDelay + 500) {
            if (Names(ShownBalloonTexts(), entry)) {
                seen = Now();
                break;
            }
            ::Sleep(50);
        }
        ASSERT_TRUE(seen) << "no notification named the program";
        RecordProperty("balloon_after_mark_ms", static_cast<int>(*seen - markBy));
        std::printf("balloon %lld ms after the mark\n", static_cast<long long>(*seen - markBy));
        EXPECT_GE(*seen, markFrom) << "a notification named the program before a minute was left";
        EXPECT_LE(*seen, markBy + 2000 + wineBalloonDelay);
    } else {
        ::Sleep(static_cast<DWORD>(markBy + 2000 - Now()));
    }
    EXPECT_TRUE(HasNotificationIcon(halvetor.MainWindow()));

    const HWND window = halvetor.MainWindow();
    halvetor.Close();
    EXPECT_EQ(0u, halvetor.WaitExit());
    // Wine's explorer drops the icons of a destroyed window itself; Windows
    // keeps them until the pointer passes over them.
    EXPECT_FALSE(HasNotificationIcon(window)) << "the icon outlived Halvetor";
    EXPECT_TRUE(target.Running());
}

} // namespace
