// Halvetor at the display scales a user may pick, and its shortcut keys.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "e2e/halvetor_process.h"
#include "system/modules.h"
#include "win/support.h"

using e2e::HalvetorProcess;
using testsupport::Narrow;

namespace {

const std::wstring kManual = L"https://www.dravelo.sk/halvetor";
constexpr COLORREF kRefreshFace = RGB(0x2E, 0x6F, 0xD6);

// The screen's pixels over a window's client area.
class ClientPixels {
public:
    explicit ClientPixels(HWND window)
    {
        RECT client{};
        ::GetClientRect(window, &client);
        POINT origin{0, 0};
        ::ClientToScreen(window, &origin);
        width_ = client.right, height_ = client.bottom;
        bitmap_ = testsupport::TopDownBitmap(width_, height_, pixels_);
        sys::WindowDC screen(nullptr);
        sys::MemoryDC copy(screen.get());
        sys::SelectGuard select(copy.get(), bitmap_.get());
        ::BitBlt(copy.get(), 0, 0, width_, height_, screen.get(), origin.x, origin.y, SRCCOPY);
        ::GdiFlush();
    }
    COLORREF At(int x, int y) const
    {
        const DWORD p = pixels_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // The pixels of one colour in an area, and the box around them.
    int Count(const RECT& area, COLORREF colour, RECT* box = nullptr) const
    {
        int n = 0;
        RECT found{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom && y < height_; ++y)
            for (int x = area.left; x < area.right && x < width_; ++x)
                if (At(x, y) == colour) {
                    ++n;
                    found = {std::min<LONG>(found.left, x), std::min<LONG>(found.top, y),
                             std::max<LONG>(found.right, x + 1), std::max<LONG>(found.bottom, y + 1)};
                }
        if (box)
            *box = found;
        return n;
    }

private:
    sys::UniqueBitmap bitmap_;
    const DWORD* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
};

// Halvetor's window laid out for a scale: its size and its controls' places,
// the list's items, within its monitor's work area, and the refresh picture
// drawn at its own size (16 or 32), never stretched, centred in its place.
void ExpectLaidOutFor(const HalvetorProcess& halvetor, int dpi)
{
    const core::FormLayout layout = core::FormLayoutFor(dpi);
    const RECT client = halvetor.ClientRect();
    EXPECT_EQ(layout.clientWidth, client.right);
    EXPECT_EQ(layout.clientHeight, client.bottom);

    struct Expected {
        const wchar_t* className;
        core::Box place;
    } controls[] = {
        {WC_COMBOBOXW, layout.list},
        {DATETIMEPICK_CLASSW, layout.picker},
        {WC_BUTTONW, layout.startButton},
    };
    for (const auto& want : controls) {
        SCOPED_TRACE(Narrow(want.className));
        const RECT r = halvetor.Child(want.className).bounds;
        const RECT place = testsupport::Rect(want.place);
        EXPECT_NEAR(place.left, r.left, 1);
        EXPECT_NEAR(place.top, r.top, 1);
        EXPECT_NEAR(place.right, r.right, 1);
        EXPECT_NEAR(place.bottom, r.bottom, 1);
    }
    DWORD_PTR itemHeight = 0;
    ::SendMessageTimeoutW(halvetor.Child(WC_COMBOBOXW).handle, CB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, e2e::kPatience,
                          &itemHeight);
    EXPECT_NEAR(layout.listItemHeight, static_cast<int>(itemHeight), 1);

    const RECT frame = e2e::VisibleFrame(halvetor.MainWindow());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(halvetor.MainWindow(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& workArea = monitor.rcWork;
    EXPECT_TRUE(frame.left >= workArea.left && frame.top >= workArea.top && frame.right <= workArea.right
                && frame.bottom <= workArea.bottom)
        << "window " << frame.left << "," << frame.top << "-" << frame.right << "," << frame.bottom;

    // Read from the screen: kept above the other windows of a desktop in use.
    ::SetWindowPos(halvetor.MainWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::UpdateWindow(halvetor.MainWindow());
    ::Sleep(300);
    const ClientPixels pixels(halvetor.MainWindow());
    const bool doubled = dpi >= 144;
    const int faceAt16 = 72, faceAt32 = 323; // the face colour's pixels in each drawing
    const int faceSide = doubled ? 26 : 12;  // and the side of the square around them
    const RECT refresh = testsupport::Rect(layout.refreshButton);
    RECT drawn{};
    EXPECT_EQ(doubled ? faceAt32 : faceAt16, pixels.Count(refresh, kRefreshFace, &drawn));
    EXPECT_EQ(faceSide, drawn.right - drawn.left);
    EXPECT_EQ(faceSide, drawn.bottom - drawn.top);
    EXPECT_NEAR(drawn.left - refresh.left, refresh.right - drawn.right, 1) << "centred across";
    EXPECT_NEAR(drawn.top - refresh.top, refresh.bottom - drawn.bottom, 1) << "centred down";
}

class ScaledHalvetor : public ::testing::TestWithParam<int> {};

TEST_P(ScaledHalvetor, LaysItselfOutForTheScaleItStartsAt)
{
    if (!testsupport::UnderWine())
        GTEST_SKIP() << "sets the display scale for each start in HKCU\\Control Panel\\Desktop\\LogPixels, as Wine "
                        "reads it, and registers a stand-in web browser in HKLM; on Windows the kit changes "
                        "neither. HalvetorAtTheMachinesScale checks the layout at this machine's own scale.";
    const int dpi = GetParam();
    e2e::BrowserStandIn browser;
    std::optional<HalvetorProcess> started;
    {
        const e2e::ScopedLogPixels scale(static_cast<DWORD>(dpi));
        started.emplace();
    } // Halvetor took the scale as it started; the prefix has its own back.
    const HalvetorProcess& halvetor = *started;
    ExpectLaidOutFor(halvetor, dpi);

    // The help button answers at its scaled place.
    const RECT help = testsupport::Rect(core::FormLayoutFor(dpi).helpButton);
    halvetor.Click({help.right - 2, help.bottom - 2});
    EXPECT_EQ(std::vector<std::wstring>{kManual}, browser.WaitForOpened(1));

    // So does the refresh button, as the driver clicks it: a window opened
    // since the start is listed.
    auto opened = e2e::StartTarget({L"--window", L"Opened after a scaled start"});
    ASSERT_FALSE(halvetor.Lists(L"Opened after a scaled start (testprog.exe)"));
    halvetor.ClickRefresh();
    EXPECT_TRUE(halvetor.WaitUntilListed(L"Opened after a scaled start (testprog.exe)"));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledHalvetor, ::testing::Values(96, 120, 144, 192),
                         [](const auto& info) { return std::to_string(info.param); });

// At whatever scale the display has: under Wine the prefix's, on Windows the
// primary monitor's.
TEST(HalvetorAtTheMachinesScale, LaysItselfOutForIt)
{
    const HalvetorProcess halvetor;
    const int dpi = halvetor.Dpi();
    RecordProperty("dpi", dpi);
    ExpectLaidOutFor(halvetor, dpi);
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found)
{
    reinterpret_cast<std::vector<HMONITOR>*>(found)->push_back(monitor);
    return TRUE;
}

MONITORINFO InfoOf(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(monitor, &info);
    return info;
}

// Each monitor at its own scale; Halvetor moved onto each by another
// program, as a drag would move it.
TEST(MonitorsOnWindows, HalvetorMovedToEachMonitorLaysItselfOutForThatMonitorsScale)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: Wine has one scale for all its monitors";
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    sys::SystemLibrary shcore(L"shcore.dll");
    const auto dpiForMonitor = shcore.Function<GetDpiForMonitorFn>("GetDpiForMonitor");
    if (!dpiForMonitor)
        GTEST_SKIP() << "this Windows has one scale for all monitors (each its own came with Windows 8.1)";
    std::vector<HMONITOR> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.size() < 2)
        GTEST_SKIP() << "this machine has one monitor; another monitor's scale needs a second one";
    // The others first, the primary last: Halvetor ends where it started.
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](HMONITOR m) { return !(InfoOf(m).dwFlags & MONITORINFOF_PRIMARY); });

    const HalvetorProcess halvetor;
    for (size_t i = 0; i < monitors.size(); ++i) {
        UINT dpi = 0, unused = 0;
        ASSERT_EQ(S_OK, dpiForMonitor(monitors[i], 0 /* MDT_EFFECTIVE_DPI */, &dpi, &unused));
        const std::string name = "monitor " + std::to_string(i + 1) + " at " + std::to_string(dpi) + " dpi";
        SCOPED_TRACE(name);
        RecordProperty("monitor_" + std::to_string(i + 1), name);
        const RECT work = InfoOf(monitors[i]).rcWork;
        ::SetWindowPos(halvetor.MainWindow(), nullptr, work.left + 40, work.top + 40, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // It answers the new scale by laying itself out anew.
        testsupport::PumpUntil([&] { return halvetor.Dpi() == static_cast<int>(dpi); }, e2e::kPatience);
        ::Sleep(300);
        EXPECT_EQ(static_cast<int>(dpi), halvetor.Dpi());
        ExpectLaidOutFor(halvetor, static_cast<int>(dpi));
    }
}

TEST(HalvetorKeys, F5RebuildsTheList)
{
    auto target = e2e::StartTarget({L"--window", L"Keys", L"--later", L"After F5"});
    HalvetorProcess halvetor;
    const auto windows = testsupport::TestWindowsOf(target.Id());
    ASSERT_FALSE(windows.empty());
    ASSERT_TRUE(::PostMessageW(windows.front(), WM_APP, 0, 0));
    const auto opened = [&] {
        const auto titles = e2e::TitlesOf(target.Id());
        return std::find(titles.begin(), titles.end(), L"After F5") != titles.end();
    };
    ASSERT_TRUE(testsupport::PumpUntil(opened, e2e::kPatience));
    ASSERT_FALSE(halvetor.Lists(L"After F5 (testprog.exe)"));
    halvetor.PressKey(halvetor.Child(DATETIMEPICK_CLASSW).handle, VK_F5);
    EXPECT_TRUE(halvetor.WaitUntilListed(L"After F5 (testprog.exe)"));
}

TEST(HalvetorKeys, F1OpensTheManualOnceFromEachControl)
{
    if (!testsupport::UnderWine())
        GTEST_SKIP() << "catches the manual's address with a stand-in web browser registered in HKLM, which the "
                        "kit does not do on Windows; the win tier's MainWindow tests check F1 and the help "
                        "button through the seam";
    e2e::BrowserStandIn browser;
    HalvetorProcess halvetor;
    const HWND controls[] = {halvetor.Child(WC_COMBOBOXW).handle, halvetor.Child(DATETIMEPICK_CLASSW).handle,
                             halvetor.Child(WC_BUTTONW).handle};
    for (size_t i = 0; i < std::size(controls); ++i) {
        halvetor.PressKey(controls[i], VK_F1);
        ASSERT_EQ(i + 1, browser.WaitForOpened(i + 1).size()) << "F1 in control " << i;
    }
    ::Sleep(1000); // a second opening would come well within this
    EXPECT_EQ(std::vector<std::wstring>(std::size(controls), kManual), browser.Opened());
    EXPECT_TRUE(halvetor.Running());
}

} // namespace
