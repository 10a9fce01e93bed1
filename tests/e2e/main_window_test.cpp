// The real Halvetor.exe as a user meets it: its window, its controls, the
// program list, the refresh button and closing.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "e2e/halvetor_process.h"
#include "halvetor_config.h"

using e2e::HalvetorProcess;
using testsupport::Narrow;

namespace {

const std::wstring kCaption = L" Halvetor  " HALVETOR_SHORT_VERSION_W L"   .: " HALVETOR_MAKER_WEB_W L" :.";

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string Show(const std::vector<std::wstring>& entries)
{
    std::string all;
    for (const auto& e : entries)
        all += "\n  " + Narrow(e);
    return all;
}

// One Halvetor, started with a program of ours running, for the checks that
// only look at it.
class ShownHalvetor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        target_ = std::make_unique<testsupport::ChildProcess>(e2e::StartTarget({L"--window", L"E2E target"}));
        halvetor_ = std::make_unique<HalvetorProcess>();
        dpi_ = halvetor_->Dpi();
    }
    static void TearDownTestSuite()
    {
        halvetor_.reset();
        target_.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(halvetor_) << "Halvetor did not start";
        RecordProperty("dpi", dpi_);
    }

    static std::unique_ptr<testsupport::ChildProcess> target_;
    static std::unique_ptr<HalvetorProcess> halvetor_;
    static int dpi_;
};

std::unique_ptr<testsupport::ChildProcess> ShownHalvetor::target_;
std::unique_ptr<HalvetorProcess> ShownHalvetor::halvetor_;
int ShownHalvetor::dpi_ = 96;

TEST_F(ShownHalvetor, HasItsCaptionAFixedSizeFrameAndItsClientSize)
{
    EXPECT_EQ(Narrow(kCaption), Narrow(halvetor_->Caption()));

    const core::FormLayout layout = core::FormLayoutFor(dpi_);
    const RECT client = halvetor_->ClientRect();
    EXPECT_EQ(layout.clientWidth, client.right - client.left) << dpi_ << " dpi";
    EXPECT_EQ(layout.clientHeight, client.bottom - client.top) << dpi_ << " dpi";

    const auto style = static_cast<DWORD>(::GetWindowLongW(halvetor_->MainWindow(), GWL_STYLE));
    for (DWORD bit : {DWORD{WS_CAPTION}, DWORD{WS_SYSMENU}, DWORD{WS_MINIMIZEBOX}})
        EXPECT_EQ(bit, style & bit) << std::hex << "style " << style << " lacks " << bit;
    for (DWORD bit : {DWORD{WS_MAXIMIZEBOX}, DWORD{WS_THICKFRAME}})
        EXPECT_EQ(0u, style & bit) << std::hex << "style " << style << " has " << bit;
}

// Centred as the user sees it: by the frame drawn, not by invisible borders.
TEST_F(ShownHalvetor, StandsCentredOnThePrimaryMonitorsWorkArea)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    const RECT window = e2e::VisibleFrame(halvetor_->MainWindow());
    EXPECT_NEAR(work.left + work.right, window.left + window.right, 1);
    EXPECT_NEAR(work.top + work.bottom, window.top + window.bottom, 1);
}

TEST_F(ShownHalvetor, PlacesExactlyItsThreeControlWindows)
{
    struct Expected {
        const wchar_t* className;
        const wchar_t* text; // null: not checked
        RECT bounds;
    };
    const core::FormLayout layout = core::FormLayoutFor(dpi_);
    const Expected expected[] = {
        {WC_COMBOBOXW, L"", testsupport::Rect(layout.list)}, // closed height: set by font and item height
        {DATETIMEPICK_CLASSW, nullptr, testsupport::Rect(layout.picker)},
        {WC_BUTTONW, L"Vypni", testsupport::Rect(layout.startButton)},
    };
    // The picture buttons are painted by the window itself: no windows of their own.
    EXPECT_EQ(std::size(expected), halvetor_->Children().size());

    for (const auto& want : expected) {
        SCOPED_TRACE(Narrow(want.className));
        const auto child = halvetor_->Child(want.className);
        EXPECT_TRUE(child.style & WS_VISIBLE);
        if (want.text) {
            EXPECT_EQ(Narrow(want.text), Narrow(child.text));
        }
        // Exact at 100 %; elsewhere the system may round a control's own size.
        const int slack = dpi_ == core::kDesignDpi ? 0 : 1;
        EXPECT_NEAR(want.bounds.left, child.bounds.left, slack);
        EXPECT_NEAR(want.bounds.top, child.bounds.top, slack);
        EXPECT_NEAR(want.bounds.right, child.bounds.right, slack);
        EXPECT_NEAR(want.bounds.bottom, child.bounds.bottom, slack);
    }
}

TEST_F(ShownHalvetor, TabGoesFromTheListToThePickerToTheStartButtonAndRound)
{
    const std::vector<std::string> order{"ComboBox", "SysDateTimePick32", "Button"};
    std::vector<std::string> tabStops;
    std::vector<HWND> handles;
    for (const auto& child : halvetor_->Children()) {
        if (child.style & WS_TABSTOP) {
            tabStops.push_back(Narrow(child.className));
            handles.push_back(child.handle);
        }
    }
    ASSERT_EQ(order, tabStops) << "tab stops in z-order";

    HWND main = halvetor_->MainWindow();
    for (size_t i = 0; i < handles.size(); ++i) {
        const size_t next = (i + 1) % handles.size();
        const size_t previous = (i + handles.size() - 1) % handles.size();
        EXPECT_EQ(handles[next], ::GetNextDlgTabItem(main, handles[i], FALSE)) << order[i] << " Tab -> " << order[next];
        EXPECT_EQ(handles[previous], ::GetNextDlgTabItem(main, handles[i], TRUE))
            << order[i] << " Shift+Tab -> " << order[previous];
    }
}

TEST_F(ShownHalvetor, ListsRunningProgramsAndItselfWithTheFirstEntrySelected)
{
    const auto entries = halvetor_->Entries();
    for (const std::wstring& entry : {std::wstring(L"E2E target (testprog.exe)"), kCaption + L" (Halvetor.exe)"})
        EXPECT_TRUE(Contains(entries, entry)) << Narrow(entry) << " missing from:" << Show(entries);
    EXPECT_EQ(0, halvetor_->Selection());
}

std::wstring LocaleInfo(LCTYPE type)
{
    wchar_t text[32] = {};
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 32) > 0 ? text : L"";
}

// What a shortcut set to "Minimized" or "Maximized", `start /min` or a
// scheduled task hands Halvetor. Windows sends no WM_SHOWWINDOW for a show
// that maximises, nor for a first one that minimises.
TEST(HalvetorStarted, WithEachShowCommandListsShowsTheStoredTimeAndRunsNoCountdown)
{
    const e2e::StoredTimeKept kept;
    e2e::SetStoredTime(e2e::LocaleTimeText(0, 2, 30));
    // The picker shows a time left: hours from 0, in the locale's separator.
    const std::wstring separator = LocaleInfo(LOCALE_STIME);
    const std::wstring stored = (LocaleInfo(LOCALE_ITLZERO) == L"1" ? L"00" : L"0") + separator + L"02" + separator
                                + L"30";
    auto target = e2e::StartTarget({L"--window", L"Listed however started"});
    struct Case {
        const char* what;
        WORD show;
        bool iconic, zoomed;
    };
    const Case cases[] = {
        {"normal", SW_SHOWNORMAL, false, false},
        {"minimised", SW_SHOWMINIMIZED, true, false},
        {"minimised without activation", SW_SHOWMINNOACTIVE, true, false},
        {"maximised", SW_SHOWMAXIMIZED, false, true},
        {"hidden, then shown by another program", SW_HIDE, false, false},
    };
    std::vector<std::unique_ptr<HalvetorProcess>> started;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        started.push_back(std::make_unique<HalvetorProcess>(c.show));
        const HalvetorProcess& halvetor = *started.back();
        if (c.show == SW_HIDE)
            halvetor.Show(SW_SHOWNOACTIVATE);
        EXPECT_TRUE(halvetor.WaitUntilListed(L"Listed however started (testprog.exe)")) << Show(halvetor.Entries());
        EXPECT_EQ(c.iconic, ::IsIconic(halvetor.MainWindow()) != FALSE);
        EXPECT_EQ(c.zoomed, ::IsZoomed(halvetor.MainWindow()) != FALSE);
        EXPECT_EQ(Narrow(stored), Narrow(halvetor.PickerText()));
    }
    ::Sleep(1500); // a running countdown would have shown another second by now
    for (size_t i = 0; i < started.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Narrow(stored), Narrow(started[i]->PickerText())) << "a countdown runs";
        started[i]->Close();
        EXPECT_EQ(0u, started[i]->WaitExit());
    }
}

TEST(HalvetorRefresh, RefreshButtonListsWindowsOpenedSinceStart)
{
    auto target = e2e::StartTarget({L"--window", L"Before", L"--later", L"After refresh"});
    HalvetorProcess halvetor;
    ASSERT_TRUE(halvetor.Lists(L"Before (testprog.exe)")) << Show(halvetor.Entries());

    const auto windows = testsupport::TestWindowsOf(target.Id());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(::PostMessageW(windows.front(), WM_APP, 0, 0));
    const auto opened = [&] { return Contains(e2e::TitlesOf(target.Id()), L"After refresh"); };
    ASSERT_TRUE(testsupport::PumpUntil(opened, e2e::kPatience)) << "the test program opened no new window";
    EXPECT_FALSE(halvetor.Lists(L"After refresh (testprog.exe)")) << "listed before any refresh";
    const auto before = halvetor.Entries();
    ASSERT_EQ(0, halvetor.Selection());

    halvetor.ClickRefresh();
    ASSERT_TRUE(halvetor.WaitUntilListed(L"After refresh (testprog.exe)")) << Show(halvetor.Entries());

    // Read anew, not added to the old list.
    const auto entries = halvetor.Entries();
    EXPECT_EQ(1, std::count(entries.begin(), entries.end(), L"Before (testprog.exe)")) << Show(entries);
    // The entry chosen before stays chosen, wherever the new window put it.
    const int selection = halvetor.Selection();
    ASSERT_GE(selection, 0);
    EXPECT_EQ(Narrow(before.at(0)), Narrow(entries.at(static_cast<size_t>(selection)))) << Show(entries);
}

TEST(HalvetorClose, ClosingTheWindowEndsHalvetorAndNoListedProgram)
{
    auto target = e2e::StartTarget({L"--window", L"Stays open"});
    HalvetorProcess halvetor;
    ASSERT_TRUE(halvetor.Lists(L"Stays open (testprog.exe)")) << Show(halvetor.Entries());

    halvetor.Close();
    EXPECT_EQ(0u, halvetor.WaitExit());
    EXPECT_TRUE(target.Running());
    EXPECT_TRUE(Contains(e2e::TitlesOf(target.Id()), L"Stays open"));
}

} // namespace
