// The countdown as a user runs it: a remembered time, a program picked from
// the list, the start button, and what is left running at zero. Run under
// more than one locale by scripts/test-e2e.sh; the expected time texts come
// from the locale in force.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "e2e/halvetor_process.h"

using e2e::HalvetorProcess;
using testsupport::Narrow;

namespace {

// Milliseconds since some fixed point, for the loose bounds on when the end comes.
ULONGLONG Now() { return ::GetTickCount64(); }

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

BOOL CALLBACK TakeFirstTitled(HWND window, LPARAM found)
{
    auto& [owner, title] = *reinterpret_cast<std::pair<DWORD, std::wstring>*>(found);
    title = HalvetorProcess::TextOf(window);
    if (title.empty())
        return TRUE;
    ::GetWindowThreadProcessId(window, &owner);
    return FALSE;
}

// The process and title of the first titled top-level window, which heads
// Halvetor's list as long as no window has been shown since it was filled.
std::pair<DWORD, std::wstring> FirstTitledWindow()
{
    std::pair<DWORD, std::wstring> found{0, L""};
    ::EnumWindows(TakeFirstTitled, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Leaves the stored time as the tests found it.
class Countdown : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script names the clock it set the locale for; a locale that did
        // not reach Wine would otherwise go unnoticed.
        const std::wstring itime = LocaleInfo(LOCALE_ITIME);
        if (const char* clock = std::getenv("HALVETOR_E2E_CLOCK")) {
            ASSERT_EQ(std::string(clock) == "24" ? L"1" : L"0", itime) << "LOCALE_ITIME, wanted a " << clock
                                                                       << "-hour clock";
        }
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
        RecordProperty("locale", Narrow(name));
        RecordProperty("five_seconds", Narrow(e2e::LocaleTimeText(0, 0, 5)));
        saved_ = e2e::StoredTime();
    }
    void TearDown() override { e2e::SetStoredTime(saved_); }

    // Our own program, picked in Halvetor's list.
    static void SelectOwn(const HalvetorProcess& halvetor, const std::wstring& title)
    {
        const int index = halvetor.IndexOf(title + L" (testprog.exe)");
        ASSERT_GE(index, 0) << Narrow(title) << " not listed:" << Show(halvetor.Entries());
        halvetor.Select(index);
        ASSERT_EQ(index, halvetor.Selection());
    }

private:
    std::optional<std::wstring> saved_;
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

    EXPECT_EQ(0u, target.WaitExit(5000 + e2e::kPatience)) << "the picked program was not ended";
    const ULONGLONG ended = Now() - pressed;
    EXPECT_GE(ended, 4000u) << "ended too early for a five-second countdown";
    EXPECT_EQ(0u, halvetor.WaitExit());
    // The countdown ran from what was stored, not from the one-minute default.
    EXPECT_LT(ended, 50000u);
    EXPECT_EQ(Show(fiveSeconds), Show(e2e::StoredTime())) << "the start time, not the time at zero";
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

// A refresh rebuilds the list and selects its first entry, and the countdown
// goes on to end that entry's program. The first entry is made one of ours by
// opening a window just before the refresh: without a window manager Wine
// usually puts the newest window first.
TEST_F(Countdown, RefreshMidwayMovesTheEndToTheFirstEntry)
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

    // Which of ours will be ended at zero; none when the first entry is not
    // ours. Titles such as "Default IME" recur, so the process is taken from
    // the same window walk Halvetor makes.
    struct Victim {
        DWORD id;
        const wchar_t* exe;
        testsupport::ChildProcess* process; // null: Halvetor itself
    };
    const auto [firstOwner, firstTitle] = FirstTitledWindow();
    std::optional<Victim> victim;
    const Victim candidates[] = {{newest.Id(), L"testprog.exe", &newest}, {halvetor.Id(), L"Halvetor.exe", nullptr}};
    for (const Victim& ours : candidates)
        if (selection == 0 && firstOwner == ours.id && entries.at(0) == firstTitle + L" (" + ours.exe + L")")
            victim = ours;
    if (!victim) {
        // Nothing that is not ours may be ended: disarm before zero, then close.
        halvetor.Select(-1);
        halvetor.Close();
        EXPECT_EQ(0u, halvetor.WaitExit());
        ASSERT_EQ(0, selection) << "the refresh did not select the first entry";
        GTEST_SKIP() << "the first entry after the refresh is not ours, so it is not ended:" << Show(entries);
    }
    SCOPED_TRACE("first entry: " + Narrow(entries.at(0)));
    RecordProperty("first_entry", Narrow(entries.at(0)));
    RecordProperty("refreshed_after_ms", static_cast<int>(Now() - pressed));
    EXPECT_LT(Now() - pressed, seconds * 1000u - 1000) << "the refresh came late; the test needs more seconds";

    const DWORD victimExit = victim->process ? victim->process->WaitExit(seconds * 1000 + e2e::kPatience)
                                             : halvetor.WaitExit(seconds * 1000 + e2e::kPatience);
    EXPECT_EQ(0u, victimExit);
    EXPECT_GE(Now() - pressed, (seconds - 1) * 1000u) << "ended before zero";
    EXPECT_EQ(0u, halvetor.WaitExit());
    EXPECT_TRUE(picked.Running()) << "the program picked before the refresh was ended";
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
    ASSERT_EQ(0u, target.WaitExit(60000 + e2e::kPatience));
    ::QueryPerformanceCounter(&end);
    const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    std::printf("one-minute countdown ended after %.3f s: %+.3f s from the shown time\n", seconds, seconds - 60.0);
    RecordProperty("ended_after_ms", static_cast<int>(seconds * 1000));
    EXPECT_EQ(0u, halvetor.WaitExit());
}

} // namespace
