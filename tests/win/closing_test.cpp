// At zero the chosen program is asked to close as its user would close it:
// real test programs that keep their work, write it after their window has
// gone, ignore the request, ask a question nobody answers, are busy for a
// while or for good, or have two windows. What won't go is ended after the
// grace; the window stays alive throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/countdown/closing.h"
#include "system/clock.h"
#include "system/settings.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"
#include "win/support.h"

namespace {

using testsupport::ChildProcess;
using testsupport::StartTestProgram;

constexpr DWORD kClosedAsAsked = 4; // the test program's own code once closed
constexpr DWORD kForced = 0;

class Closing : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        system.timeKey.path = L"Software\\HalvetorTests\\Closing" + std::to_wstring(::GetCurrentProcessId()) + L"_"
                              + std::wstring(name.begin(), name.end());
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, system.timeKey.path.c_str()); }

    // A countdown of a second on the program's entry (the one of that
    // title, if given), shown and started.
    void StartOn(ui::TForm1& form, DWORD processId, const std::wstring& title = {})
    {
        system.SetClockMs(0);
        form.FormShow();
        const auto& entries = form.Programs();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const core::ProgramEntry& e) {
            return e.process.id == processId && (title.empty() || e.title == title);
        });
        ASSERT_NE(entries.end(), entry);
        form.CB1.SetItemIndex(static_cast<int>(entry - entries.begin()));
        form.CB1Change();
        form.DateTimePicker1.SetTime(1000);
        form.BitBtn1Click();
        ASSERT_TRUE(form.CountdownState().Running());
    }
    // The fake clock at this many milliseconds after zero, looked at.
    void At(ui::TForm1& form, std::uint64_t sinceZeroMs)
    {
        system.SetClockMs(1000 + sinceZeroMs);
        form.AfterMessage();
    }
    // The window's messages taken for a while, exit notices among them.
    static void Pump(DWORD ms)
    {
        testsupport::PumpUntil([] { return false; }, ms);
    }
    std::vector<core::WindowId> Asked() const { return system.windows.askedToClose; }
    // A program whose window can't take a close now: not asked, ended at the grace.
    void ExpectNotAskedButEndedAtTheGrace(const std::vector<std::wstring>& args)
    {
        auto child = StartTestProgram(args);
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        StartOn(form, child.Id());
        const size_t askedBefore = Asked().size();
        At(form, 0);
        EXPECT_EQ(askedBefore, Asked().size()) << "asked to close";
        Pump(300);
        EXPECT_TRUE(child.Running());
        At(form, core::kCloseGraceMs);
        EXPECT_EQ(kForced, child.WaitExit(10'000));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 5000));
    }

    testsupport::FakeSystem system;
};

void CALLBACK QuitNow(HWND, UINT, UINT_PTR, DWORD)
{
    ::PostQuitMessage(0);
}

std::string ReadFile(const std::wstring& path)
{
    // By its wide path: a narrow one is read in the ANSI code page, which can't
    // name every folder ("C:\Users\Ľubica" on a Western Windows), nor UTF-8.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A program that writes its work when its window is closed: at zero it is
// asked, writes its file, exits with its own code, and Halvetor closes as
// soon as its exit is told.
TEST_F(Closing, AProgramThatSavesWhenClosedKeepsItsWorkAndItsExitCode)
{
    const std::wstring saved = testsupport::BinDirectory() + L"closing_saved_"
                               + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    ::DeleteFileW(saved.c_str());
    auto child = StartTestProgram({L"--window", L"Keeps its work", L"--close-writes", saved});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    At(form, 0);
    EXPECT_TRUE(form.ClosingUnderWay());
    EXPECT_EQ(0, form.DateTimePicker1.Time()) << "the picker shows 0:00:00";
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10'000));
    const DWORD exited = ::GetTickCount();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 1000))
        << "Halvetor did not close within a second of the program's exit";
    EXPECT_LT(::GetTickCount() - exited, 1000u);
    const wchar_t line[] = L"saved\n";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line), sizeof(line) - sizeof(wchar_t)), ReadFile(saved));
    ::DeleteFileW(saved.c_str());
    EXPECT_TRUE(system.processes.ended.empty()) << "ended by force";
    EXPECT_TRUE(system.messages.empty());
}

// What won't go when asked and still shows its window is ended at the
// grace's end, exit code 0: one that ignores the request, one that asks a
// question nobody answers.
TEST_F(Closing, WhatDoesNotGoWhenAskedIsEndedAtTheGrace)
{
    const struct {
        const char* what;
        const wchar_t* behaviour;
    } cases[] = {
        {"ignores the request", L"--ignore-close"},
        {"asks a question nobody answers", L"--ask-on-close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto child = StartTestProgram({L"--window", L"Won't go", c.behaviour});
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        StartOn(form, child.Id());
        const size_t askedBefore = Asked().size();
        At(form, 0);
        EXPECT_EQ(askedBefore + 1, Asked().size());
        Pump(300);
        // The icon's tip counts down to the force, looked at as the seconds change.
        At(form, 2500);
        EXPECT_EQ(L"tip Halvetor: zatváram Won't go (testprog.exe), ukončím o 8 s", system.notifications.calls.back());
        At(form, core::kCloseGraceMs - 1);
        EXPECT_EQ(L"tip Halvetor: zatváram Won't go (testprog.exe), ukončím o 1 s", system.notifications.calls.back());
        Pump(100);
        EXPECT_TRUE(child.Running()) << "ended before the grace was over";
        EXPECT_TRUE(form.ClosingUnderWay());
        At(form, core::kCloseGraceMs);
        EXPECT_EQ(kForced, child.WaitExit(10'000));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 5000));
        EXPECT_EQ(std::vector<core::ProcessId>{child.Id()}, system.processes.ended);
        EXPECT_TRUE(system.messages.empty());
        system.processes.ended.clear();
    }
    EXPECT_EQ(2, system.terminations);
}

// A program that takes the close, lets its window go at once and then
// writes its work is on its way out: it is not ended at the grace's end,
// keeps its work and its own exit code, and Halvetor closes once it has gone.
TEST_F(Closing, AProgramOnItsWayOutIsLetFinishWritingItsWork)
{
    const std::wstring saved = testsupport::BinDirectory() + L"closing_leaving_"
                               + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    ::DeleteFileW(saved.c_str());
    auto child = StartTestProgram(
        {L"--window", L"Saves on its way out", L"--close-writes", saved, L"--save-after-close", L"3000"});
    const HWND window = testsupport::TestWindowsOf(child.Id()).at(0);
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    At(form, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(window); }, 5000)) << "its window stays";
    At(form, core::kCloseGraceMs);
    Pump(100);
    EXPECT_TRUE(child.Running()) << "ended at the grace's end, its work half written";
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10'000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 1000))
        << "Halvetor did not close within a second of the program's exit";
    EXPECT_FALSE(ReadFile(saved).empty()) << "its work was not written";
    ::DeleteFileW(saved.c_str());
    EXPECT_TRUE(system.processes.ended.empty()) << "ended by force";
}

// One that closes its window but runs on (into the notification area) looks
// the same as one on its way out: it is given the longer grace, then ended.
TEST_F(Closing, AProgramThatRunsOnWithoutAWindowIsEndedAfterTheLongerGrace)
{
    auto child = StartTestProgram({L"--window", L"Runs on", L"--stay-after-close"});
    const HWND window = testsupport::TestWindowsOf(child.Id()).at(0);
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    At(form, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(window); }, 5000));
    At(form, core::kCloseGraceMs);
    At(form, core::kLeavingGraceMs - 1);
    Pump(100);
    EXPECT_TRUE(child.Running());
    At(form, core::kLeavingGraceMs);
    EXPECT_EQ(kForced, child.WaitExit(10'000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 5000));
    EXPECT_EQ(std::vector<core::ProcessId>{child.Id()}, system.processes.ended);
}

// While the program is being closed nothing starts a countdown: not the
// start button's click message (it reaches a greyed button all the same),
// nor a key press on its way to the button, nor the command itself (a
// shortcut, another program's post). The closing goes on: the picker stays
// at 0:00:00, the time stored stays the one started with, and at the grace
// the program is ended and Halvetor closes.
TEST_F(Closing, NothingStartsACountdownWhileTheProgramIsBeingClosed)
{
    const struct {
        const char* what;
        std::function<void(ui::TForm1&)> press;
    } ways[] = {
        {"the button's click message", [](ui::TForm1& form) { ::SendMessageW(form.BitBtn1.Handle(), BM_CLICK, 0, 0); }},
        {"the space bar on the button",
         [](ui::TForm1& form) {
             ::PostMessageW(form.BitBtn1.Handle(), WM_KEYDOWN, VK_SPACE, 0x00390001);
             ::PostMessageW(form.BitBtn1.Handle(), WM_KEYUP, VK_SPACE, 0xC0390001);
         }},
        {"the start command",
         [](ui::TForm1& form) {
             ::PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(ui::TForm1::kStartCommand, BN_CLICKED), 0);
         }},
    };
    int closed = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        auto child = StartTestProgram({L"--window", L"Closing, pressed again", L"--ignore-close"});
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        StartOn(form, child.Id());
        At(form, 0);
        ASSERT_TRUE(form.ClosingUnderWay());
        At(form, 2000);
        way.press(form);
        Pump(200);
        EXPECT_FALSE(form.CountdownState().Running()) << "a countdown started while the program was being closed";
        EXPECT_TRUE(form.ClosingUnderWay());
        EXPECT_EQ(0, form.DateTimePicker1.Time()) << "the picker shows 0:00:00";
        EXPECT_EQ(1000, sys::LoadCountdownTime(system.timeKey, system.settings.TimeSettings()));
        At(form, core::kCloseGraceMs);
        EXPECT_EQ(kForced, child.WaitExit(10'000));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 5000));
        EXPECT_EQ(++closed, system.terminations);
        EXPECT_FALSE(form.CountdownState().Running());
        EXPECT_TRUE(system.messages.empty());
    }
}

// A window disabled under a modal question of its program's is not asked:
// the question is on screen already, and a close would destroy the window
// under it. Its user has the grace to answer; then it is ended.
TEST_F(Closing, AWindowUnderAQuestionOfItsProgramIsNotAskedAgain)
{
    auto child = StartTestProgram({L"--window", L"Asking already"});
    const HWND window = testsupport::TestWindowsOf(child.Id()).at(0);
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    // As a modal dialog disables its owner.
    ::EnableWindow(window, FALSE);
    At(form, 0);
    EXPECT_TRUE(Asked().empty());
    Pump(300);
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(::IsWindow(window));
    At(form, core::kCloseGraceMs);
    EXPECT_EQ(kForced, child.WaitExit(10'000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 5000));
}

// A program busy for a while (recalculating, loading) takes no messages, and
// Windows calls its window not responding after 5 s. It is asked all the
// same: it reads the request once it is done, keeps its work and exits with
// its own code. One that never reads it again is ended at the grace's end.
TEST_F(Closing, ABusyProgramIsAskedAndKeepsItsWork)
{
    const std::wstring saved = testsupport::BinDirectory() + L"closing_busy_" + std::to_wstring(::GetCurrentProcessId())
                               + L".txt";
    ::DeleteFileW(saved.c_str());
    auto child = StartTestProgram({L"--window", L"Busy", L"--busy", L"9000", L"--close-writes", saved});
    const HWND window = testsupport::TestWindowsOf(child.Id()).at(0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsHungAppWindow(window) != FALSE; }, 8000));
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    At(form, 0);
    EXPECT_EQ(std::vector<core::WindowId>{reinterpret_cast<core::WindowId>(window)}, Asked());
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(15'000)) << "ended while it was busy";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 1000));
    EXPECT_FALSE(ReadFile(saved).empty()) << "its work was not written";
    ::DeleteFileW(saved.c_str());
    EXPECT_TRUE(system.processes.ended.empty());
}

TEST_F(Closing, AProgramThatNeverTakesMessagesAgainIsEndedAtTheGrace)
{
    auto child = StartTestProgram({L"--window", L"Hung", L"--hang"});
    const HWND window = testsupport::TestWindowsOf(child.Id()).at(0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsHungAppWindow(window) != FALSE; }, 15'000));
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    At(form, 0);
    EXPECT_EQ(1u, Asked().size());
    At(form, core::kCloseGraceMs - 1);
    Pump(100);
    EXPECT_TRUE(child.Running()) << "ended before the grace was over";
    At(form, core::kCloseGraceMs);
    EXPECT_EQ(kForced, child.WaitExit(10'000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 5000));
}

// Every window of the program its user could close is asked, the listed one
// first; the program goes when its last window closes.
TEST_F(Closing, AProgramWithTwoWindowsHasBothAsked)
{
    auto child = StartTestProgram({L"--window", L"First of two", L"--window", L"Second of two"});
    const std::vector<HWND> windows = testsupport::TestWindowsOf(child.Id());
    ASSERT_EQ(2u, windows.size());
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    const core::WindowId listed = form.Programs()[static_cast<size_t>(form.CB1.ItemIndex())].window;
    At(form, 0);
    EXPECT_EQ(kClosedAsAsked, child.WaitExit(10'000));
    const std::vector<core::WindowId> asked = Asked();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(listed, asked[0]);
    for (HWND window : windows)
        EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), reinterpret_cast<core::WindowId>(window)));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 5000));
    EXPECT_TRUE(system.processes.ended.empty());
}

// Closed by its user during the grace, Halvetor ends nothing more: the
// program was asked, and decides for itself.
TEST_F(Closing, HalvetorClosedDuringTheGraceEndsNothing)
{
    auto child = StartTestProgram({L"--window", L"Left to decide", L"--ignore-close"});
    {
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        StartOn(form, child.Id());
        At(form, 0);
        ASSERT_TRUE(form.ClosingUnderWay());
        ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
        EXPECT_FALSE(::IsWindow(form.Handle()));
        system.SetClockMs(1000 + core::kCloseGraceMs + core::kForcedEndWaitMs);
        Pump(300);
    }
    MSG quit;
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE); // the closed main window's
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(system.processes.ended.empty());
    EXPECT_EQ(0, system.terminations);
    EXPECT_EQ(0, system.notifications.icons);
}

// Asleep, nobody can answer the program's question: the grace stands still
// from the suspend notice to the resume, whatever the clock did.
TEST_F(Closing, TheGraceStandsStillWhileTheMachineSleeps)
{
    auto child = StartTestProgram({L"--window", L"Asks, then sleeps", L"--ignore-close"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    At(form, 0);
    system.SetClockMs(1000 + 2000);
    ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    system.SetClockMs(1000 + 3'602'000); // a standby: the clock ran on for an hour
    form.AfterMessage();
    ::SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    Pump(200);
    EXPECT_TRUE(child.Running()) << "ended on waking, the grace not over";
    At(form, 3'600'000 + core::kCloseGraceMs - 1);
    Pump(100);
    EXPECT_TRUE(child.Running());
    At(form, 3'600'000 + core::kCloseGraceMs);
    EXPECT_EQ(kForced, child.WaitExit(10'000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 5000));
}

// Throughout the grace the window answers: the real message loop runs on
// the real clock, and another thread's SendMessageTimeout is answered within
// 250 ms each time until Halvetor closes.
TEST_F(Closing, TheWindowAnswersThroughoutTheGrace)
{
    sys::SystemClock clock;
    system.clockRole = &clock;
    system.processControl.quitOnTerminate = true;
    auto child = StartTestProgram({L"--window", L"Ignores, and waits", L"--ignore-close"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    ::ShowWindow(form.Handle(), SW_SHOWMINNOACTIVE);

    std::atomic<bool> closed{false};
    std::atomic<int> answered{0}, unanswered{0};
    std::thread asking([&] {
        while (!closed) {
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(form.Handle(), WM_NULL, 0, 0, SMTO_NORMAL, 250, &result))
                ++answered;
            else if (!closed && ::IsWindow(form.Handle()))
                ++unanswered;
            ::Sleep(20);
        }
    });
    const DWORD started = ::GetTickCount();
    ui::kit::Application.Run(form);
    const DWORD took = ::GetTickCount() - started;
    closed = true;
    asking.join();

    EXPECT_EQ(kForced, child.WaitExit(10'000));
    EXPECT_EQ(1, system.terminations);
    EXPECT_GE(took, 1000u + core::kCloseGraceMs - 100) << "over before the grace";
    EXPECT_EQ(0, unanswered.load()) << "the window did not answer within 250 ms";
    EXPECT_GT(answered.load(), 100);
}

// A folder window may run in a process of its own (Explorer's "Launch folder
// windows in a separate process"), a copy or move in it. Only the chosen
// window is asked, the process and its other windows are left alone, and
// Halvetor closes as soon as the window has gone: no exit tells of it.
TEST_F(Closing, AFolderWindowOfAProcessOfItsOwnIsClosedAloneAndTheProcessNeverEnded)
{
    auto child = StartTestProgram({L"--class", L"CabinetWClass", L"Folder of its own", L"--window", L"Copying"});
    const HWND folder = ::FindWindowW(L"CabinetWClass", L"Folder of its own");
    const HWND copying = ::FindWindowW(nullptr, L"Copying");
    ASSERT_TRUE(folder && copying);
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id(), L"Folder of its own");
    At(form, 0);
    EXPECT_EQ(std::vector<core::WindowId>{reinterpret_cast<core::WindowId>(folder)}, Asked());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(folder); }, 5000)) << "the folder window stays";
    // Long before the grace's end, on the fake clock that stands at zero.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return system.terminations == 1; }, 2000))
        << "the folder window's going was not noticed";
    EXPECT_TRUE(child.Running()) << "the process of the folder window was ended";
    EXPECT_TRUE(::IsWindow(copying));
    EXPECT_TRUE(system.processes.ended.empty());
    EXPECT_TRUE(system.messages.empty());
}

// A folder window under a dialog of its own (a delete confirmation) is
// disabled: a close would destroy it from inside the dialog's loop. It is
// not asked, nothing is ended, and at the grace's end the user is told.
TEST_F(Closing, AFolderWindowUnderADialogIsNotAsked)
{
    auto child = StartTestProgram({L"--class", L"CabinetWClass", L"Folder asking"});
    const HWND folder = ::FindWindowW(L"CabinetWClass", L"Folder asking");
    ASSERT_TRUE(folder);
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id(), L"Folder asking");
    ::EnableWindow(folder, FALSE);
    At(form, 0);
    EXPECT_TRUE(Asked().empty());
    Pump(300);
    EXPECT_TRUE(::IsWindow(folder));
    At(form, core::kCloseGraceMs);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !form.ClosingUnderWay(); }, 2000));
    EXPECT_TRUE(::IsWindow(folder));
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(system.processes.ended.empty());
    EXPECT_EQ(std::vector<std::wstring>{L"Chyba: Neviem ukončiť zvolený program !"}, system.messages);
    EXPECT_EQ(0, system.terminations);
}

// A program greys out its close button to say "not now": an installer at
// work. Such a window is not asked; its program has the grace, then it is
// ended, as one whose window is disabled.
TEST_F(Closing, AWindowOfAClassWithoutACloseButtonIsNotAsked)
{
    ExpectNotAskedButEndedAtTheGrace({L"--no-close", L"Installing"});
}

// Wine keeps each program's menus to itself: only Windows shows another
// program's window menu.
TEST_F(Closing, OnWindowsAWindowWithItsCloseGreyedInItsMenuIsNotAsked)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: Wine reads no other program's menus";
    ExpectNotAskedButEndedAtTheGrace({L"--greyed-close", L"--window", L"Installing"});
}

// On a quiet desktop nothing else wakes the window at the grace's end: no
// input, no other timer, no exit. The real message loop on the real clock
// ends the program that ignores the request on time all the same.
TEST_F(Closing, OnAQuietDesktopTheProgramIsEndedWhenTheGraceIsOver)
{
    sys::SystemClock clock;
    system.clockRole = &clock;
    system.processControl.quitOnTerminate = true;
    auto child = StartTestProgram({L"--window", L"Ignores, on a quiet desktop", L"--ignore-close"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    StartOn(form, child.Id());
    // Should nothing wake the loop, this ends it, long after the grace.
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 1000 + core::kCloseGraceMs + 10'000, QuitNow);
    const DWORD started = ::GetTickCount();
    ui::kit::Application.Run(form);
    const DWORD took = ::GetTickCount() - started;
    ::KillTimer(nullptr, guard);

    EXPECT_EQ(kForced, child.WaitExit(10'000));
    EXPECT_EQ(1, system.terminations);
    EXPECT_GE(took, 1000u + core::kCloseGraceMs - 100) << "ended before the grace was over";
    EXPECT_LE(took, 1000u + core::kCloseGraceMs + 2000) << "ended " << took << " ms after the start of a 1 s countdown";
}

} // namespace
