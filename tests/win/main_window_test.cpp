// The main window's own behaviour, in process: picture buttons, focus, reports.
#include <gtest/gtest.h>
#include <objbase.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <algorithm>

#include "core/countdown/remembered_time.h"
#include "core/error.h"
#include "system/com.h"
#include "system/screen.h"
#include "system/modules.h"
#include "system/window_messages.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"
#include "ui/kit/glyphs.h"
#include "ui/resource_ids.h"
#include "win/support.h"

namespace {

// Windows made on this thread meanwhile are told 96 dpi whatever the
// machine's scale, and drawn stretched: the tests' 100 % layout holds on a
// Windows machine at 150 % as under Wine. Where Windows lacks the call
// (before 10 1607) and under Wine the scale is the system's.
class ThreadAt96Dpi {
public:
    ThreadAt96Dpi()
    {
        if (set_)
            before_ = set_(kUnaware);
    }
    ThreadAt96Dpi(const ThreadAt96Dpi&) = delete;
    ThreadAt96Dpi& operator=(const ThreadAt96Dpi&) = delete;
    ~ThreadAt96Dpi()
    {
        if (set_ && before_)
            set_(before_);
    }

private:
    using SetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    static inline const DPI_AWARENESS_CONTEXT kUnaware = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-1);
    SetContextFn set_ = sys::SystemFunction<SetContextFn>(L"user32.dll", "SetThreadDpiAwarenessContext");
    DPI_AWARENESS_CONTEXT before_ = nullptr;
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { system.timeKey = timeKey; }

    // For the whole test: the windows it makes are made meanwhile.
    ThreadAt96Dpi at96Dpi;

    void ClickAt(HWND window, int x, int y)
    {
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void ClickAt(HWND window, POINT point) { ClickAt(window, point.x, point.y); }

    // The layout the window is made with here, at the prefix's 96 dpi.
    const core::FormLayout at96 = core::FormLayoutFor(core::kDesignDpi);
    const POINT help = testsupport::Middle(at96.helpButton);
    const POINT refresh = testsupport::Middle(at96.refreshButton);

    // Where the tests' windows keep the time a start stores; gone with the test.
    const testsupport::ScratchKey timeKey{L"Software\\HalvetorTests\\MainWindow"};
    testsupport::FakeSystem system;
    std::vector<std::wstring>& opened = system.opened;
    std::vector<std::wstring>& reports = system.errors;
};

TEST_F(MainWindow, TheHelpButtonOpensTheManualAddressWithItsScheme)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    ClickAt(form.Handle(), help);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://www.dravelo.sk/halvetor", opened[0]);
    EXPECT_TRUE(reports.empty());
}

// Elevated, the browser must not inherit an administrator's token: the
// desktop's shell opens the address instead, as the user, and is allowed to
// bring the browser to the front first. Where it can't, the address is shown.
TEST_F(MainWindow, AsAdministratorTheManualOpensThroughTheDesktopShellOrItsAddressIsShown)
{
    using Calls = std::vector<std::wstring>;
    class RecordedDesktop : public sys::DesktopShell {
    public:
        RecordedDesktop(Calls& calls, bool opens) : calls_(calls), opens_(opens) {}
        void AllowForeground() override { calls_.push_back(L"allow foreground"); }
        bool Open(const std::wstring& address) override
        {
            calls_.push_back(L"open " + address);
            return opens_;
        }

    private:
        Calls& calls_;
        bool opens_;
    };
    enum class Desktop { None, Refuses, Opens };
    class Elevation : public testsupport::RecordedShell {
    public:
        explicit Elevation(Desktop desktop) : desktop_(desktop) {}
        std::unique_ptr<sys::DesktopShell> ReachDesktopShell() override
        {
            shellCalls.push_back(L"reach");
            if (desktop_ == Desktop::None)
                return nullptr;
            return std::make_unique<RecordedDesktop>(shellCalls, desktop_ == Desktop::Opens);
        }
        Calls shellCalls;

    private:
        Desktop desktop_;
    };
    const std::wstring manual = L"https://www.dravelo.sk/halvetor";
    const std::wstring shown = L"Manuál sa nepodarilo otvoriť. Nájdete ho na adrese:\n" + manual;
    struct Case {
        const char* what;
        bool elevated;
        Desktop desktop;
        Calls shellCalls, opened, messages;
    } cases[] = {
        {"not elevated: the user's own shell", false, Desktop::Opens, {}, {manual}, {}},
        {"elevated", true, Desktop::Opens, {L"reach", L"allow foreground", L"open " + manual}, {}, {}},
        {"elevated, no desktop shell", true, Desktop::None, {L"reach"}, {}, {shown}},
        {"elevated, the shell refused",
         true,
         Desktop::Refuses,
         {L"reach", L"allow foreground", L"open " + manual},
         {},
         {shown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FakeSystem elevated;
        Elevation shell(c.desktop);
        shell.elevated = c.elevated;
        elevated.shellRole = &shell;
        ui::TForm1 form(::GetModuleHandleW(nullptr), elevated);
        ClickAt(form.Handle(), help);
        EXPECT_EQ(c.shellCalls, shell.shellCalls);
        EXPECT_EQ(c.opened, shell.opened);
        EXPECT_EQ(c.messages, elevated.messages);
        EXPECT_TRUE(elevated.errors.empty());
    }
}

// Explorer's messages, the icon's clicks among them, reach an elevated window only
// when let through; a new button is told the progress again.
TEST_F(MainWindow, LetsExplorersTaskbarMessagesThroughAndGivesANewButtonTheProgress)
{
    testsupport::FakeSystem filter;
    filter.timeKey = timeKey;
    ui::TForm1 form(::GetModuleHandleW(nullptr), filter);
    const std::vector<std::pair<HWND, UINT>> expected{
        {form.Handle(), ::RegisterWindowMessageW(L"TaskbarCreated")},
        {form.Handle(), ::RegisterWindowMessageW(L"TaskbarButtonCreated")},
        {form.Handle(), sys::kNotificationIconMessage}};
    EXPECT_EQ(expected, filter.windowNotices.allowed);

    form.FormShow();
    form.DateTimePicker1.SetTime(60'000);
    ::SendMessageW(form.BitBtn1.Handle(), BM_CLICK, 0, 0);
    filter.SetClockMs(15'000);
    filter.taskbar.Take();
    ::SendMessageW(form.Handle(), ::RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    EXPECT_EQ(std::vector<std::string>{"progress 15000/60000"}, filter.taskbar.Take());
}

TEST_F(MainWindow, APressReleasedOutsideAPictureButtonIsNoClick)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    ::SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(help.x, help.y));
    ::SendMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    ClickAt(form.Handle(), 250, 20); // on the bare background
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainWindow, AFailureLeavingAHandlerIsReportedOnceAndTheWindowLivesOn)
{
    class BrokenShell : public testsupport::RecordedShell {
    public:
        void OpenAddress(HWND, const std::wstring&) override { throw core::Error(L"Something broke"); }
    } shell;
    testsupport::FakeSystem broken;
    broken.shellRole = &shell;
    ui::TForm1 form(::GetModuleHandleW(nullptr), broken);
    ClickAt(form.Handle(), help);
    ASSERT_EQ(1u, broken.errors.size());
    EXPECT_EQ(L"Halvetor: Something broke.", broken.errors[0]);
    EXPECT_TRUE(::IsWindow(form.Handle()));
}

// An owned report stays hidden while its owner is minimised, and behind
// whatever the user is in: the window comes back and to the front first, or
// its taskbar button flashes where Windows won't bring it.
TEST_F(MainWindow, AFailureIsReportedWithTheWindowRestoredAndInFront)
{
    class BrokenSettings : public testsupport::FakeSettings {
    public:
        core::TimeFormatSettings TimeSettings() override
        {
            if (broken)
                throw core::Error(L"Settings broke");
            return FakeSettings::TimeSettings();
        }
        bool broken = false;
    } settings;
    testsupport::RecordedDialogs reported;
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised ? "minimised, brought to the front" : "behind another program, the front refused");
        testsupport::FakeSystem broken;
        broken.settingsRole = &settings;
        broken.dialogsRole = &reported;
        broken.frontGranted = minimised;
        reported.errors.clear();
        reported.iconicOwners.clear();
        settings.broken = false;
        ui::TForm1 form(::GetModuleHandleW(nullptr), broken);
        form.Show(SW_SHOWNOACTIVATE);
        if (minimised)
            ::ShowWindow(form.Handle(), SW_MINIMIZE);
        broken.taskbar.Take();
        settings.broken = true;
        ::SendMessageW(form.Handle(), WM_SETTINGCHANGE, 0, 0);
        ASSERT_EQ(1u, reported.errors.size());
        EXPECT_EQ(L"Halvetor: Settings broke.", reported.errors[0]);
        EXPECT_EQ(std::vector<bool>{false}, reported.iconicOwners);
        EXPECT_EQ(std::vector<HWND>{form.Handle()}, broken.broughtToFront);
        EXPECT_EQ(minimised ? std::vector<std::string>{} : std::vector<std::string>{"flash until active"},
                  broken.taskbar.Take());
    }
}

// Every command takes one path: the buttons, the picture buttons and the
// shortcut keys reach the same handlers through the window's messages.
TEST_F(MainWindow, EveryCommandReachesItsHandlerThroughTheWindow)
{
    auto child = testsupport::StartTestProgram({L"--window", L"Appears later"});
    testsupport::FakeSystem counting;
    testsupport::CountedWindows lists(counting.windows);
    counting.windowsRole = &lists;
    counting.timeKey = system.timeKey;
    ui::TForm1 form(::GetModuleHandleW(nullptr), counting);
    const auto key = [&](HWND focus, WORD vk) {
        MSG msg{focus, WM_KEYDOWN, vk, 0x00000001, 0, {}};
        ASSERT_TRUE(::TranslateAcceleratorW(form.Handle(), form.Accelerators(), &msg));
    };
    ClickAt(form.Handle(), refresh);
    key(form.DateTimePicker1.Handle(), VK_F5);
    EXPECT_EQ(2, lists.listings);
    ClickAt(form.Handle(), help); // manual
    key(form.BitBtn1.Handle(), VK_F1);
    EXPECT_EQ(2u, counting.opened.size());
    form.DateTimePicker1.SetTime(90'000);
    ::SendMessageW(form.BitBtn1.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(form.CountdownState().Running());
    EXPECT_TRUE(counting.errors.empty());
}

// What each control finds when its window goes, watched through hooks so
// that nothing is put in front of the controls' own procedures.
struct Farewell {
    HWND window = nullptr;
    LONG_PTR classProc = 0;
    bool fontAlive = false;
    LONG_PTR procAtEnd = 0;
};
std::vector<Farewell> farewells;

Farewell* FarewellOf(HWND window)
{
    const auto at = std::find_if(farewells.begin(), farewells.end(),
                                 [&](const Farewell& f) { return f.window == window; });
    return at == farewells.end() ? nullptr : &*at;
}

LRESULT CALLBACK BeforeProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (Farewell* f = FarewellOf(call->hwnd); f && call->message == WM_DESTROY) {
        const auto font = reinterpret_cast<HGDIOBJ>(::SendMessageW(call->hwnd, WM_GETFONT, 0, 0));
        f->fontAlive = ::GetObjectType(font) == OBJ_FONT;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK AfterProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (Farewell* f = FarewellOf(call->hwnd); f && call->message == WM_NCDESTROY)
        f->procAtEnd = ::GetWindowLongPtrW(call->hwnd, GWLP_WNDPROC);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

using UniqueHook = sys::UniqueHandle<sys::NullTraits<HHOOK, ::UnhookWindowsHookEx>>;

TEST_F(MainWindow, ItsControlsGoWhileTheirFontsLiveAndTheListLetsGoOfItsWindow)
{
    farewells.clear();
    UniqueHook before, after;
    {
        ui::TForm1 form(::GetModuleHandleW(nullptr), system);
        for (HWND child : {form.CB1.Handle(), form.DateTimePicker1.Handle(), form.BitBtn1.Handle()})
            farewells.push_back({child, static_cast<LONG_PTR>(::GetClassLongPtrW(child, GCLP_WNDPROC))});
        before.reset(::SetWindowsHookExW(WH_CALLWNDPROC, BeforeProc, nullptr, ::GetCurrentThreadId()));
        after.reset(::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterProc, nullptr, ::GetCurrentThreadId()));
        ASSERT_TRUE(before && after);
    }
    ASSERT_EQ(3u, farewells.size());
    for (const Farewell& f : farewells)
        EXPECT_TRUE(f.fontAlive) << "control " << (&f - farewells.data());
    // The list's own procedure is back before its window is gone.
    EXPECT_EQ(farewells[0].classProc, farewells[0].procAtEnd);
}

TEST(ComboBox, GoingBeforeItsWindowGivesTheWindowItsOwnProcedureBack)
{
    const sys::UniqueWindow parent(
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
    HWND window = nullptr;
    {
        ui::kit::TComboBox box;
        box.Create(parent.get(), 1);
        box.SetBounds(0, 0, 80, 100);
        window = box.Handle();
        box.AutoDropDown = true;
    }
    ASSERT_TRUE(::IsWindow(window));
    EXPECT_EQ(::GetClassLongPtrW(window, GCLP_WNDPROC), ::GetWindowLongPtrW(window, GWLP_WNDPROC));
    EXPECT_EQ(0, ::GetWindowLongPtrW(window, GWLP_USERDATA));
    ::SendMessageW(window, WM_CHAR, L'a', 0);
    EXPECT_EQ(0, ::SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"still works")));
}

// Two monitors side by side: the primary, whose work area the tests set, and
// a second one to its right.
RECT primaryWork{};
const RECT kSecondMonitor{1920, 0, 3840, 1080};
HMONITOR const kPrimary = reinterpret_cast<HMONITOR>(1);
HMONITOR const kSecond = reinterpret_cast<HMONITOR>(2);

HMONITOR WINAPI TwoMonitorsFromPoint(POINT point, DWORD)
{
    return point.x >= kSecondMonitor.left ? kSecond : kPrimary;
}

BOOL WINAPI TwoMonitorsInfo(HMONITOR monitor, LPMONITORINFO info)
{
    const bool primary = monitor == kPrimary;
    info->rcMonitor = primary ? RECT{0, 0, 1920, 1080} : kSecondMonitor;
    info->rcWork = primary ? primaryWork : kSecondMonitor;
    info->dwFlags = primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

class TwoMonitors : public testsupport::FakeScreen {
public:
    // The real lookup of the primary monitor, on monitors of the test's own.
    core::ScreenRect PrimaryWorkArea() override
    {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        const HMONITOR primary = TwoMonitorsFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        TwoMonitorsInfo(primary, &info);
        return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }
};

TEST_F(MainWindow, IsPlacedOnThePrimaryMonitorsWorkAreaCentredOrAtItsTopLeftWhenLarger)
{
    TwoMonitors screen;
    testsupport::FakeSystem monitors;
    monitors.screenRole = &screen;
    struct Case {
        const char* what;
        RECT work;
        bool centred;
    } cases[] = {
        {"a taskbar at the bottom", {0, 0, 1920, 1040}, true},
        {"a taskbar on the left", {60, 0, 1920, 1080}, true},
        {"a work area smaller than the window", {0, 40, 300, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        primaryWork = c.work;
        ui::TForm1 form(::GetModuleHandleW(nullptr), monitors);
        RECT window{};
        ::GetWindowRect(form.Handle(), &window);
        if (c.centred) {
            EXPECT_GE(window.left, c.work.left);
            EXPECT_GE(window.top, c.work.top);
            EXPECT_LE(window.right, c.work.right);
            EXPECT_LE(window.bottom, c.work.bottom);
            EXPECT_NEAR(c.work.left + c.work.right, window.left + window.right, 1);
            EXPECT_NEAR(c.work.top + c.work.bottom, window.top + window.bottom, 1);
        } else {
            EXPECT_EQ(c.work.left, window.left);
            EXPECT_EQ(c.work.top, window.top);
        }
    }
}

// The system's roles with a primary work area of 1920 x 1040 and, around
// each shown window's frame, the invisible borders Windows 10 keeps.
testsupport::FakeSystem& Bordered(testsupport::FakeSystem& system, TwoMonitors& screen)
{
    screen.invisibleBorder = 7;
    system.screenRole = &screen;
    primaryWork = {0, 0, 1920, 1040};
    return system;
}

// Windows 10 and later keep invisible resize borders left, right and below a
// window's visible frame: the window is centred as the user sees it.
TEST_F(MainWindow, OnceShownIsCentredByTheFrameTheUserSees)
{
    TwoMonitors screen;
    testsupport::FakeSystem bordered;
    ui::TForm1 form(::GetModuleHandleW(nullptr), Bordered(bordered, screen));
    form.Show(SW_SHOWNOACTIVATE);
    const core::ScreenRect seen = screen.VisibleFrame(form.Handle());
    EXPECT_NEAR(1920, seen.left + seen.right, 1);
    EXPECT_NEAR(1040, seen.top + seen.bottom, 1);
}

// Where the user sees the window: each place it takes while shown and not
// cloaked, and the place it is uncovered at.
class SeenPlaces : public TwoMonitors {
public:
    void Cloak(HWND window, bool cloak) override
    {
        TwoMonitors::Cloak(window, cloak);
        if (!cloak)
            NoteIfSeen(window);
    }
    void NoteIfSeen(HWND window)
    {
        RECT r{};
        if (::IsWindowVisible(window) && !cloaked && ::GetWindowRect(window, &r))
            seen.push_back(r);
    }
    std::vector<RECT> seen;
};

SeenPlaces* watchedScreen = nullptr;
HWND watchedWindow = nullptr;

LRESULT CALLBACK NoteMoves(int code, WPARAM wParam, LPARAM lParam)
{
    const auto& message = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message.hwnd == watchedWindow && message.message == WM_WINDOWPOSCHANGED)
        watchedScreen->NoteIfSeen(message.hwnd);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The invisible borders are known only once the window shows: it is placed
// by them before the user sees it, and never moves after.
TEST_F(MainWindow, IsFirstSeenAtItsFinalPlaceAndDoesNotMove)
{
    SeenPlaces screen;
    testsupport::FakeSystem bordered;
    ui::TForm1 form(::GetModuleHandleW(nullptr), Bordered(bordered, screen));
    watchedScreen = &screen;
    watchedWindow = form.Handle();
    {
        using UniqueHook = sys::UniqueHandle<sys::NullTraits<HHOOK, ::UnhookWindowsHookEx>>;
        const UniqueHook notes(::SetWindowsHookExW(WH_CALLWNDPROCRET, NoteMoves, nullptr, ::GetCurrentThreadId()));
        form.Show(SW_SHOWNOACTIVATE);
    }
    watchedWindow = nullptr;

    EXPECT_FALSE(screen.cloaked) << "left out of sight";
    RECT placed{};
    ::GetWindowRect(form.Handle(), &placed);
    ASSERT_FALSE(screen.seen.empty());
    for (const RECT& r : screen.seen)
        EXPECT_TRUE(::EqualRect(&r, &placed))
            << "seen at " << r.left << "," << r.top << ", then at " << placed.left << "," << placed.top;
    const core::ScreenRect frame = screen.VisibleFrame(form.Handle());
    EXPECT_NEAR(1920, frame.left + frame.right, 1);
    EXPECT_NEAR(1040, frame.top + frame.bottom, 1);
}

// Windows' window manager has a visible frame for a window only once it has
// been shown: asked before, it answers a frame that isn't the window's (here
// one at the screen's corner, from before the window was placed). Once seen
// shown, the invisible borders of TwoMonitors.
class FrameOnlyOnceShown : public TwoMonitors {
public:
    core::ScreenRect VisibleFrame(HWND window) override
    {
        if (::IsWindowVisible(window))
            shown.insert(window);
        if (!shown.contains(window))
            return {0, 0, 200, 50};
        return TwoMonitors::VisibleFrame(window);
    }
    std::set<HWND> shown;
};

// Until its first show the window is centred by its own rectangle: that is
// also where a window first shown minimised or maximised comes back to.
TEST_F(MainWindow, UntilFirstShownIsCentredByItsOwnRectangle)
{
    struct Case {
        const char* what;
        int firstShow; // SW_HIDE for none
    } cases[] = {
        {"made, not yet shown", SW_HIDE},
        {"first shown minimised, then restored", SW_SHOWMINNOACTIVE},
        {"first shown maximised, then restored", SW_SHOWMAXIMIZED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameOnlyOnceShown screen;
        testsupport::FakeSystem bordered;
        ui::TForm1 form(::GetModuleHandleW(nullptr), Bordered(bordered, screen));
        if (c.firstShow != SW_HIDE) {
            form.Show(c.firstShow);
            ::ShowWindow(form.Handle(), SW_RESTORE);
            ASSERT_FALSE(::IsIconic(form.Handle()) || ::IsZoomed(form.Handle()));
        }
        RECT window{};
        ::GetWindowRect(form.Handle(), &window);
        EXPECT_NEAR(1920, window.left + window.right, 1) << window.left << "," << window.top;
        EXPECT_NEAR(1040, window.top + window.bottom, 1) << window.left << "," << window.top;
    }
}

// A failure met while the window is first shown, out of sight, is reported
// with the window in sight: its message box would be out of sight too.
TEST_F(MainWindow, AFailureAtTheFirstShowIsReportedInTheUsersSight)
{
    const testsupport::ScratchKey key(L"Software\\HalvetorTests\\BadTimeAtShow");
    const std::wstring section = key.Path() + L"\\" + core::kRememberedTimeSection;
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, section.c_str(), core::kRememberedTimeValue, REG_SZ,
                                               L"garbage", sizeof(L"garbage")));
    testsupport::FakeSystem failing;
    failing.timeKey = key;
    // Whether the form was out of the user's sight at each report: Windows
    // cloaks what a cloaked window owns, a message box among them.
    std::vector<bool> cloakedAtReport;
    failing.dialogs.beforeEach = [&] { cloakedAtReport.push_back(failing.screen.cloaked); };
    {
        ui::TForm1 form(::GetModuleHandleW(nullptr), failing);
        form.Show(SW_SHOWNOACTIVATE);
    }
    EXPECT_EQ(1u, failing.errors.size()) << "the bad stored time";
    EXPECT_EQ(std::vector<bool>{false}, cloakedAtReport);
}

// Started maximised (a shortcut can ask it), the window stays where Windows put it.
TEST_F(MainWindow, StartedMaximisedIsNotMovedToBeCentred)
{
    TwoMonitors screen;
    testsupport::FakeSystem bordered;
    ui::TForm1 form(::GetModuleHandleW(nullptr), Bordered(bordered, screen));
    form.Show(SW_SHOWMAXIMIZED);
    RECT shown{};
    ::GetWindowRect(form.Handle(), &shown);
    ::ShowWindow(form.Handle(), SW_RESTORE);
    ::ShowWindow(form.Handle(), SW_MAXIMIZE);
    RECT maximised{};
    ::GetWindowRect(form.Handle(), &maximised);
    EXPECT_TRUE(::EqualRect(&shown, &maximised));
}

// The primary monitor at 150 % while the system's scale is 100 %: the window is
// centred as laid out for 150 %, not for the size it was made with.
TEST_F(MainWindow, IsCentredAsLaidOutForItsMonitorsScale)
{
    TwoMonitors screen;
    screen.dpi = 144;
    testsupport::FakeSystem scaled;
    scaled.screenRole = &screen;
    primaryWork = {0, 0, 1920, 1040};
    ui::TForm1 form(::GetModuleHandleW(nullptr), scaled);
    RECT window{}, client{};
    ::GetWindowRect(form.Handle(), &window);
    ::GetClientRect(form.Handle(), &client);
    ASSERT_EQ(core::FormLayoutFor(144).clientWidth, client.right) << "laid out for 144 dpi";
    EXPECT_NEAR(1920, window.left + window.right, 1);
    EXPECT_NEAR(1040, window.top + window.bottom, 1);
}

TEST(ShellApartment, MakesTheThreadSingleThreadedWhileItLivesAndLeavesItAfter)
{
    {
        const sys::ComApartment com;
        const HRESULT other = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(RPC_E_CHANGED_MODE, other);
        if (SUCCEEDED(other))
            ::CoUninitialize();
    }
    const HRESULT after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(S_OK, after) << "the apartment was left";
    if (SUCCEEDED(after))
        ::CoUninitialize();
}

// The icon a window shows: its own, else its class's.
HICON IconOf(HWND window, WPARAM which)
{
    if (const auto own = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, which, 0)))
        return own;
    return reinterpret_cast<HICON>(::GetClassLongPtrW(window, which == ICON_SMALL ? GCLP_HICONSM : GCLP_HICON));
}

TEST_F(MainWindow, ItsIconsAreTheIconsImagesOfTheSystemsSizes)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    const struct {
        WPARAM which;
        int side;
    } icons[] = {{ICON_BIG, ::GetSystemMetrics(SM_CXICON)}, {ICON_SMALL, ::GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.which);
        const HICON handle = IconOf(form.Handle(), icon.which);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(handle, &info));
        const sys::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bitmap{};
        ASSERT_TRUE(::GetObjectW(colour.get(), sizeof(bitmap), &bitmap));
        EXPECT_EQ(icon.side, bitmap.bmWidth);
        EXPECT_EQ(icon.side, bitmap.bmHeight);
    }
}

// The window's content painted into a bitmap of our own, as large as its client area.
class Painted {
public:
    explicit Painted(ui::TForm1& form)
    {
        RECT client{};
        ::GetClientRect(form.Handle(), &client);
        kWidth = client.right, kHeight = client.bottom;
        bitmap_ = testsupport::TopDownBitmap(kWidth, kHeight, pixels_);
        sys::MemoryDC dc(nullptr);
        sys::SelectGuard select(dc.get(), bitmap_.get());
        ::SendMessageW(form.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
        ::GdiFlush();
    }
    COLORREF At(int x, int y) const
    {
        const DWORD p = pixels_[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(const RECT& area, COLORREF colour) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
    int kWidth = 0, kHeight = 0;

private:
    sys::UniqueBitmap bitmap_;
    const DWORD* pixels_ = nullptr;
};

constexpr COLORREF kSkyBlue = RGB(166, 202, 240);

TEST_F(MainWindow, PaintsSkyBlueWithLabelsAndPictureButtonsWhoseBackgroundIsLeftOut)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    const Painted painted(form);
    ASSERT_EQ(at96.clientWidth, painted.kWidth);
    ASSERT_EQ(at96.clientHeight, painted.kHeight);
    const RECT all{0, 0, painted.kWidth, painted.kHeight};
    const RECT refresh = testsupport::Rect(at96.refreshButton), help = testsupport::Rect(at96.helpButton);
    const RECT label1 = testsupport::Rect(at96.label1), label2 = testsupport::Rect(at96.label2);

    EXPECT_EQ(kSkyBlue, painted.At(0, 0));
    EXPECT_EQ(kSkyBlue, painted.At(refresh.left + 4, refresh.top + 4))
        << "a picture's background corner is see-through";
    EXPECT_EQ(RGB(0x2E, 0x6F, 0xD6), painted.At(this->refresh.x, this->refresh.y)) << "the refresh picture's blue face";
    EXPECT_GT(painted.Count(help, RGB(255, 255, 0)), 20) << "the help picture's yellow disc";
    EXPECT_GT(painted.Count(help, RGB(255, 0, 0)), 5) << "its red question mark";
    // The colours that mark a picture's background never reach the screen.
    EXPECT_EQ(0, painted.Count(all, RGB(255, 0, 255)));
    EXPECT_EQ(0, painted.Count(all, RGB(128, 128, 0)));
    // Labels are drawn in text colour, within their places.
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(painted.Count(label1, text), 50);
    EXPECT_GT(painted.Count(label2, text), 50);
    // Nowhere else: above the list, in the picture buttons, between the labels.
    EXPECT_EQ(0, painted.Count(RECT{0, 0, painted.kWidth, at96.list.top}, text));
    EXPECT_EQ(0, painted.Count(refresh, text)
                     + painted.Count(RECT{0, label1.bottom + 1, at96.list.left, label2.top - 2}, text));
}

// Every text fits its place at every scale, in the font it is drawn in.
TEST_F(MainWindow, EveryTextFitsItsPlaceAtEveryScale)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    const auto extent = [](HFONT font, const std::wstring& text) {
        sys::WindowDC dc(nullptr);
        sys::SelectGuard select(dc.get(), font);
        SIZE size{};
        ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    };
    for (const int dpi : {96, 120, 144, 168, 192}) {
        SCOPED_TRACE(dpi);
        const core::FormLayout l = core::FormLayoutFor(dpi);
        const LOGFONTW description = ui::kit::DescribeFont({L"Tahoma", l.controlFontHeight, true});
        const sys::UniqueFont font(::CreateFontIndirectW(&description));
        // A label's text runs on past its place, uncut: it must reach no
        // control and stay in the window.
        const core::Box controls[] = {l.list, l.picker, l.startButton, l.refreshButton, l.helpButton};
        for (const auto& [label, box] : {std::pair{&form.Label1, l.label1}, std::pair{&form.Label2, l.label2}}) {
            SCOPED_TRACE(testsupport::Narrow(label->Caption));
            const SIZE size = extent(font.get(), label->Caption);
            const RECT text{box.left, box.top, box.left + size.cx, box.top + size.cy};
            EXPECT_LE(text.right, l.clientWidth);
            EXPECT_LE(text.bottom, l.clientHeight);
            for (const core::Box& control : controls) {
                const RECT place = testsupport::Rect(control);
                RECT overlap{};
                EXPECT_FALSE(::IntersectRect(&overlap, &text, &place));
            }
        }
        // The start button: its frame, the picture after its margin, and the caption.
        const int frame = 2 * sys::WindowsScreen().MetricForDpi(SM_CXEDGE, dpi);
        const int picture = 16 * core::PictureScaleFor(dpi);
        const SIZE caption = extent(font.get(), L"Vypni");
        EXPECT_LE(frame + l.startGlyphMargin + picture + caption.cx, l.startButton.width);
        EXPECT_LE(std::max<int>(picture, caption.cy), l.startButton.height - frame);
    }
}

TEST_F(MainWindow, InHighContrastTakesTheSystemColoursAndFollowsTheSwitch)
{
    testsupport::FakeSystem contrast;
    bool& highContrast = contrast.settings.highContrast;
    highContrast = true;
    ui::TForm1 form(::GetModuleHandleW(nullptr), contrast);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW), text = ::GetSysColor(COLOR_WINDOWTEXT);
    ASSERT_NE(kSkyBlue, window);
    const RECT label1 = testsupport::Rect(at96.label1);
    {
        const Painted painted(form);
        EXPECT_EQ(window, painted.At(0, 0));
        EXPECT_EQ(window, painted.At(at96.refreshButton.left + 4, at96.refreshButton.top + 4))
            << "around the pictures too";
        EXPECT_GT(painted.Count(label1, text), 50);
    }

    highContrast = false;
    ::SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(kSkyBlue, Painted(form).At(0, 0));

    highContrast = true;
    ::SendMessageW(form.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(window, Painted(form).At(0, 0));
}

// Named when a screen reader first asks for a control's object, as it does
// when the control takes the focus: nothing is made for it before.
TEST_F(MainWindow, NamesTheListAndThePickerForScreenReadersAfterTheirLabelsWhenFirstAsked)
{
    testsupport::FakeSystem named;
    auto& names = named.accessibleNames.names;
    ui::TForm1 form(::GetModuleHandleW(nullptr), named);
    form.Show(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(names.empty()) << "named before anyone asked";
    for (int ask = 0; ask < 2; ++ask)
        for (HWND control : {form.CB1.Handle(), form.DateTimePicker1.Handle(), form.BitBtn1.Handle()})
            ::SendMessageW(control, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    const std::vector<std::pair<HWND, std::wstring>> expected{{form.CB1.Handle(), L"Názov programu"},
                                                              {form.DateTimePicker1.Handle(), L"Odpočítavanie"}};
    EXPECT_EQ(expected, names) << "once each, the button has its own text";
}

TEST_F(MainWindow, TheRealAnnotationFailsQuietlyWhereTheSystemLacksIt)
{
    // Wine creates the service but does not implement the call.
    const sys::ComApartment com;
    sys::WindowsAccessibleNames names;
    testsupport::FakeSystem real;
    real.accessibleNamesRole = &names;
    ui::TForm1 form(::GetModuleHandleW(nullptr), real);
    ::SendMessageW(form.CB1.Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    EXPECT_TRUE(::IsWindow(form.CB1.Handle()));
    EXPECT_TRUE(real.errors.empty());
}

TEST_F(MainWindow, F1OpensTheManualOnceFromAControlAndAHelpRequestAddsNothing)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    MSG key{form.CB1.Handle(), WM_KEYDOWN, VK_F1, 0x003B0001, 0, {}};
    ASSERT_TRUE(::TranslateAcceleratorW(form.Handle(), form.Accelerators(), &key));
    HELPINFO help{sizeof(help), HELPINFO_WINDOW, 0, form.CB1.Handle(), 0, {}};
    ::SendMessageW(form.Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(std::vector<std::wstring>{L"https://www.dravelo.sk/halvetor"}, opened);
}

RECT ClosedBounds(const ui::kit::TWinControl& control)
{
    return control.BoundsRect();
}

int GlyphSize(const ui::kit::TBitBtn& button)
{
    BUTTON_IMAGELIST images{};
    ::SendMessageW(button.Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    int width = 0, height = 0;
    ::ImageList_GetIconSize(images.himl, &width, &height);
    return width;
}

// One picture of a list drawn see-through on sky blue, pixel by pixel.
std::vector<DWORD> Drawn(HIMAGELIST list, int index)
{
    int width = 0, height = 0;
    ::ImageList_GetIconSize(list, &width, &height);
    const DWORD* pixels = nullptr;
    const sys::UniqueBitmap bitmap = testsupport::TopDownBitmap(width, height, pixels);
    {
        sys::MemoryDC dc(nullptr);
        sys::SelectGuard select(dc.get(), bitmap.get());
        const RECT all{0, 0, width, height};
        const sys::UniqueBrush sky(::CreateSolidBrush(RGB(166, 202, 240)));
        ::FillRect(dc.get(), &all, sky.get());
        ::ImageList_Draw(list, index, dc.get(), 0, 0, ILD_TRANSPARENT);
        ::GdiFlush();
    }
    return std::vector<DWORD>(pixels, pixels + width * height);
}

TEST_F(MainWindow, TheStartButtonShowsItsPictureInEveryStateAndTheGreyOneWhenDisabled)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    BUTTON_IMAGELIST images{};
    ::SendMessageW(form.BitBtn1.Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    ASSERT_EQ(6, ::ImageList_GetImageCount(images.himl)) << "one per button state";
    int size = 0;
    const sys::UniqueImageList strip = ui::kit::LoadGlyphStrip(::GetModuleHandleW(nullptr), IDB_STOPWATCH, 2, size);
    ASSERT_TRUE(strip);
    const std::vector<DWORD> normal = Drawn(strip.get(), 0), grey = Drawn(strip.get(), 1);
    ASSERT_NE(normal, grey);
    // Normal, hot, pressed, disabled, default, stylus-hot.
    const int disabled = 3;
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(state == disabled ? grey : normal, Drawn(images.himl, state)) << "image " << state;
}

// The heights of the fonts made: the window's two for its scale, and the
// one the drop-down width is measured in after each rebuild or new scale.
class MeasuringFonts : public testsupport::FakeScreen {
public:
    sys::UniqueFont MakeFont(const LOGFONTW& description) override
    {
        measuredIn.push_back(description.lfHeight);
        return FakeScreen::MakeFont(description);
    }
    std::vector<LONG> measuredIn;
};

TEST_F(MainWindow, MovedToA150PercentMonitorTakesTheSuggestedPlaceAndLaysItselfOutAgain)
{
    MeasuringFonts screen;
    testsupport::FakeSystem measuring;
    measuring.screenRole = &screen;
    auto& measuredIn = screen.measuredIn;
    auto& opened = measuring.opened;
    ui::TForm1 form(::GetModuleHandleW(nullptr), measuring);
    form.NaplnCB();
    const int droppedAt96 = form.CB1.DroppedWidth();
    RECT suggested{50, 40, 50 + 560, 40 + 160};
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(144, form.Dpi());
    RECT frame{}, client{};
    ::GetWindowRect(form.Handle(), &frame);
    ::GetClientRect(form.Handle(), &client);
    const core::FormLayout at144 = core::FormLayoutFor(144);
    EXPECT_EQ(50, frame.left);
    EXPECT_EQ(40, frame.top);
    EXPECT_EQ(at144.clientWidth, client.right);
    EXPECT_EQ(at144.clientHeight, client.bottom);

    using testsupport::Rect;
    struct Expected {
        const char* what;
        RECT actual, wanted;
    } places[] = {
        {"list", ClosedBounds(form.CB1), Rect(at144.list)},
        {"picker", ClosedBounds(form.DateTimePicker1), Rect(at144.picker)},
        {"start", ClosedBounds(form.BitBtn1), Rect(at144.startButton)},
        {"refresh", form.JvTransparentButton1.BoundsRect(), Rect(at144.refreshButton)},
        {"help", form.JvTransparentButton2.BoundsRect(), Rect(at144.helpButton)},
        {"label 2", form.Label2.BoundsRect(), Rect(at144.label2)},
    };
    for (const auto& p : places) {
        EXPECT_NEAR(p.wanted.left, p.actual.left, 1) << p.what;
        EXPECT_NEAR(p.wanted.top, p.actual.top, 1) << p.what;
        EXPECT_NEAR(p.wanted.right, p.actual.right, 1) << p.what;
        EXPECT_NEAR(p.wanted.bottom, p.actual.bottom, 1) << p.what;
    }
    // Wine sizes a plain list's items by its font alone: within a pixel of the layout's.
    EXPECT_NEAR(at144.listItemHeight, ::SendMessageW(form.CB1.Handle(), CB_GETITEMHEIGHT, 0, 0), 1);
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(form.CB1.Handle(), WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(at144.controlFontHeight, font.lfHeight);
    const std::vector<LONG> fontsAt96{at96.formFontHeight, at96.controlFontHeight, at96.controlFontHeight};
    const std::vector<LONG> fontsAt144{at144.formFontHeight, at144.controlFontHeight, at144.controlFontHeight};
    auto both = fontsAt96;
    both.insert(both.end(), fontsAt144.begin(), fontsAt144.end());
    EXPECT_EQ(both, measuredIn) << "the window's two fonts, and the list measured again in the larger one";
    EXPECT_GT(form.CB1.DroppedWidth(), droppedAt96);
    EXPECT_EQ(32, GlyphSize(form.BitBtn1)) << "the double-size stopwatch";

    // The double-size pictures, centred, their background left out.
    const Painted painted(form);
    const RECT refresh = Rect(at144.refreshButton);
    EXPECT_GT(painted.Count(refresh, RGB(0x2E, 0x6F, 0xD6)), 250) << "the larger refresh picture's blue face";
    EXPECT_EQ(kSkyBlue, painted.At(refresh.left + 2, refresh.top + 2)) << "its background corner is see-through";
    EXPECT_EQ(0, painted.Count({0, 0, painted.kWidth, painted.kHeight}, RGB(255, 0, 255)));
    EXPECT_EQ(0, painted.Count({0, 0, painted.kWidth, painted.kHeight}, RGB(128, 128, 0)));
    EXPECT_GT(painted.Count(Rect(at144.helpButton), RGB(255, 255, 0)), 300) << "the larger help picture";

    // The hit areas moved with the pictures.
    ClickAt(form.Handle(), help);
    EXPECT_TRUE(opened.empty()) << "the old place of the help button is bare background now";
    ClickAt(form.Handle(), at144.helpButton.left + at144.helpButton.width - 1,
            at144.helpButton.top + at144.helpButton.height - 1);
    EXPECT_EQ(1u, opened.size());

    // And back: the 96-dpi layout, exactly.
    suggested = {50, 40, 50 + 360, 40 + 110};
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ(at96.clientWidth, client.right);
    EXPECT_EQ(at96.clientHeight, client.bottom);
    const RECT list = ClosedBounds(form.CB1), listAt96 = Rect(at96.list);
    EXPECT_TRUE(::EqualRect(&list, &listAt96));
    EXPECT_NEAR(at96.listItemHeight, ::SendMessageW(form.CB1.Handle(), CB_GETITEMHEIGHT, 0, 0), 1);
    both.insert(both.end(), fontsAt96.begin(), fontsAt96.end());
    EXPECT_EQ(both, measuredIn);
    EXPECT_EQ(16, GlyphSize(form.BitBtn1));
}

// What the window sends its list, watched on the way in: Wine sizes a plain
// list's items by its font whatever it is told, so its answers prove nothing.
std::vector<std::pair<UINT, LPARAM>> sentToList;
HWND watchedList = nullptr;
LRESULT CALLBACK WatchList(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->hwnd != watchedList)
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    if (call->message == CB_SETMINVISIBLE || call->message == CB_SETDROPPEDWIDTH)
        sentToList.emplace_back(call->message, static_cast<LPARAM>(call->wParam));
    else if (call->message == CB_SETITEMHEIGHT && call->wParam == 0)
        sentToList.emplace_back(call->message, call->lParam);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Scale after scale: the list's items, the open list's length, the icons, the
// scroll bar allowance all for the new scale, and no font left behind.
TEST_F(MainWindow, EachNewScaleGivesTheListItsItemHeightTheIconsTheirSizesAndLeavesNoFontBehind)
{
    MeasuringFonts fonts;
    testsupport::FakeSystem measuring;
    measuring.screenRole = &fonts;
    ui::TForm1 form(::GetModuleHandleW(nullptr), measuring);
    form.NaplnCB();
    watchedList = form.CB1.Handle();
    UniqueHook hook(::SetWindowsHookExW(WH_CALLWNDPROC, WatchList, nullptr, ::GetCurrentThreadId()));
    ASSERT_TRUE(hook);

    for (const int dpi : {144, 192, 120, 96, 144}) {
        SCOPED_TRACE(dpi);
        sentToList.clear();
        RECT suggested{50, 40, 50 + ::MulDiv(360, dpi, 96), 40 + ::MulDiv(110, dpi, 96)};
        ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

        // The open list's length and item height for the scale, and a width
        // that every entry fits in the scale's own font beside the scale's scroll bar.
        const core::FormLayout layout = core::FormLayoutFor(dpi);
        ASSERT_EQ(3u, sentToList.size());
        EXPECT_EQ((std::pair<UINT, LPARAM>{CB_SETMINVISIBLE, layout.listVisibleItems}), sentToList[0]);
        EXPECT_EQ((std::pair<UINT, LPARAM>{CB_SETITEMHEIGHT, layout.listItemHeight}), sentToList[1]);
        ASSERT_EQ(static_cast<UINT>(CB_SETDROPPEDWIDTH), sentToList[2].first);
        const LPARAM dropped = sentToList[2].second;
        LOGFONTW description = ui::kit::DescribeFont({L"Tahoma", layout.controlFontHeight, true});
        const sys::UniqueFont measured(::CreateFontIndirectW(&description));
        sys::WindowDC dc(nullptr);
        sys::SelectGuard select(dc.get(), measured.get());
        // The allowance beside the entries: a scroll bar and its thumb, at the scale.
        const int scrollBar = sys::WindowsScreen().MetricForDpi(SM_CXVSCROLL, dpi)
                              + sys::WindowsScreen().MetricForDpi(SM_CYVTHUMB, dpi);
        for (const auto& entry : form.Programs()) {
            SIZE size{};
            ::GetTextExtentPoint32W(dc.get(), entry.text.c_str(), static_cast<int>(entry.text.size()), &size);
            EXPECT_LE(size.cx + scrollBar, dropped) << testsupport::Narrow(entry.text);
        }
        for (const auto& [which, metric] : {std::pair{ICON_SMALL, SM_CXSMICON}, std::pair{ICON_BIG, SM_CXICON}}) {
            const HICON icon = IconOf(form.Handle(), which);
            ICONINFO info{};
            ASSERT_TRUE(::GetIconInfo(icon, &info));
            const sys::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
            BITMAP bitmap{};
            ::GetObjectW(colour.get(), sizeof(bitmap), &bitmap);
            EXPECT_EQ(sys::WindowsScreen().MetricForDpi(metric, dpi), bitmap.bmWidth)
                << (which == ICON_SMALL ? "small" : "big");
        }
    }
    hook.reset();
    // The window's two fonts of the last scale live on; every other one made is gone.
    const auto alive = std::count_if(fonts.made.begin(), fonts.made.end(),
                                     [](HFONT f) { return ::GetObjectType(f) == OBJ_FONT; });
    EXPECT_EQ(2, alive);
}

bool activated = false;
LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE || (code == HCBT_MINMAX && LOWORD(lParam) == SW_SHOWMINIMIZED))
        activated = true;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Minimised, a new scale is for the window as it comes back: its normal
// place takes the new size; a restore looks at the scale again, for systems
// that say nothing of it while minimised.
TEST_F(MainWindow, ANewScaleWhileMinimisedIsLaidOutForTheRestoredWindow)
{
    testsupport::FakeSystem scale;
    scale.screen.dpi = 96;
    ui::TForm1 form(::GetModuleHandleW(nullptr), scale);
    form.Show(SW_SHOWNOACTIVATE);
    ::ShowWindow(form.Handle(), SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(form.Handle()));

    RECT suggested{0, 0, 160, 28};
    activated = false;
    {
        const UniqueHook watch(::SetWindowsHookExW(WH_CBT, WatchActivation, nullptr, ::GetCurrentThreadId()));
        ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    }
    EXPECT_FALSE(activated) << "the focus stays with the program the user is in";
    EXPECT_TRUE(::IsIconic(form.Handle()));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(form.Handle(), GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    ASSERT_TRUE(::GetWindowPlacement(form.Handle(), &placement));
    const SIZE at144 = sys::WindowsScreen().WindowSizeForClient(516, 113, style & ~WS_MINIMIZE, exStyle, 144);
    EXPECT_EQ(at144.cx, placement.rcNormalPosition.right - placement.rcNormalPosition.left);
    EXPECT_EQ(at144.cy, placement.rcNormalPosition.bottom - placement.rcNormalPosition.top);

    // Moved on to a 200 % monitor while minimised, and told nothing of it.
    scale.screen.dpi = 192;
    ::ShowWindow(form.Handle(), SW_RESTORE);
    EXPECT_EQ(192, form.Dpi());
    RECT client{};
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ(688, client.right);
    EXPECT_EQ(150, client.bottom);
}

// What the shell was asked for, as Windows takes it: an icon registered by
// GUID is bound to the exe's path, and Halvetor is an exe that users move.
struct ShellCall {
    DWORD message;
    NOTIFYICONDATAW data;
    int iconWidth; // of the icon handed over, 0 without one
};
std::vector<ShellCall> shellCalls;
bool shellHasArea = true;

BOOL WINAPI RecordShellCall(DWORD message, NOTIFYICONDATAW* data)
{
    ICONINFO info{};
    BITMAP mask{};
    if (data->hIcon && ::GetIconInfo(data->hIcon, &info)) {
        ::GetObjectW(info.hbmMask, sizeof(mask), &mask);
        ::DeleteObject(info.hbmMask);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
    }
    shellCalls.push_back({message, *data, mask.bmWidth});
    if (data->uFlags & NIF_GUID)
        return FALSE; // registered from the exe's old place
    return shellHasArea;
}

TEST_F(MainWindow, TheShellIsAskedForAnIconByWindowAndNumberAtTheAreasScaleWithTheWarningSign)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    sys::ShellNotifications shell(RecordShellCall);
    shellCalls.clear();
    shellHasArea = true;
    auto icon = shell.AddIcon(form.Handle(), IDI_MAIN, L"Halvetor: 0:01:05");
    ASSERT_TRUE(icon);
    icon->SetTip(L"Halvetor: 0:01:04");
    icon->Warn(L"Halvetor", L"O 1 minútu");
    icon.reset();

    const std::vector<DWORD> asked{NIM_ADD, NIM_SETVERSION, NIM_MODIFY, NIM_MODIFY, NIM_DELETE};
    std::vector<DWORD> got;
    for (const ShellCall& call : shellCalls) {
        got.push_back(call.message);
        EXPECT_EQ(sizeof(NOTIFYICONDATAW), call.data.cbSize);
        EXPECT_EQ(form.Handle(), call.data.hWnd);
        EXPECT_EQ(shellCalls[0].data.uID, call.data.uID);
        EXPECT_EQ(0u, call.data.uFlags & NIF_GUID);
    }
    ASSERT_EQ(asked, got);
    const NOTIFYICONDATAW& add = shellCalls[0].data;
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP), add.uFlags);
    EXPECT_EQ(sys::kNotificationIconMessage, add.uCallbackMessage);
    EXPECT_STREQ(L"Halvetor: 0:01:05", add.szTip);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSMICON), shellCalls[0].iconWidth) << "the small size";
    EXPECT_EQ(static_cast<UINT>(NOTIFYICON_VERSION_4), shellCalls[1].data.uVersion);
    EXPECT_EQ(static_cast<UINT>(NIF_TIP | NIF_SHOWTIP), shellCalls[2].data.uFlags);
    EXPECT_STREQ(L"Halvetor: 0:01:04", shellCalls[2].data.szTip);
    const NOTIFYICONDATAW& warn = shellCalls[3].data;
    EXPECT_EQ(static_cast<UINT>(NIF_INFO | NIF_TIP | NIF_SHOWTIP), warn.uFlags);
    EXPECT_EQ(static_cast<DWORD>(NIIF_WARNING), warn.dwInfoFlags);
    EXPECT_STREQ(L"Halvetor", warn.szInfoTitle);
    EXPECT_STREQ(L"O 1 minútu", warn.szInfo);

    // No notification area, or Explorer gave up waiting: no icon, and one
    // that Explorer might still add late is taken away again.
    shellCalls.clear();
    shellHasArea = false;
    EXPECT_FALSE(shell.AddIcon(form.Handle(), IDI_MAIN, L"Halvetor"));
    ASSERT_EQ(2u, shellCalls.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), shellCalls[1].message);
    EXPECT_EQ(form.Handle(), shellCalls[1].data.hWnd);
    EXPECT_EQ(shellCalls[0].data.uID, shellCalls[1].data.uID);
}

// Under version 4 the shell hides the icon's standard tip unless a call that
// sets NIF_INFO or NIF_TIP asks for it with NIF_SHOWTIP: the warning carries
// the tip as last set, so the time left stays on the icon while it shows.
TEST_F(MainWindow, TheWarningKeepsTheIconsCurrentTipShown)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    sys::ShellNotifications shell(RecordShellCall);
    shellHasArea = true;
    struct Case {
        const char* what;
        std::vector<std::wstring> tipsSet; // after the icon came with its first
        std::wstring shown;
    } cases[] = {
        {"as the icon came", {}, L"Halvetor: 0:01:00, Report (edit.exe)"},
        {"after the tip changed",
         {L"Halvetor: 0:00:59, Report (edit.exe)", L"Halvetor: 0:00:58, Report (edit.exe)"},
         L"Halvetor: 0:00:58, Report (edit.exe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto icon = shell.AddIcon(form.Handle(), IDI_MAIN, L"Halvetor: 0:01:00, Report (edit.exe)");
        ASSERT_TRUE(icon);
        for (const std::wstring& tip : c.tipsSet)
            icon->SetTip(tip);
        shellCalls.clear();
        icon->Warn(L"Halvetor", L"O 1 minútu");
        ASSERT_EQ(1u, shellCalls.size());
        const NOTIFYICONDATAW& warn = shellCalls[0].data;
        EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), shellCalls[0].message);
        EXPECT_EQ(static_cast<UINT>(NIF_INFO | NIF_TIP | NIF_SHOWTIP), warn.uFlags);
        EXPECT_EQ(testsupport::Narrow(c.shown), testsupport::Narrow(warn.szTip));
        EXPECT_STREQ(L"O 1 minútu", warn.szInfo);
    }
}

} // namespace
