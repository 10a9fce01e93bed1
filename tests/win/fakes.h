#pragma once
// One fake of each role the window reaches the system by, and the set of
// them a test hands the window. Each derives from the role's interface,
// never from the real class, and keeps its own state; a test replaces one
// role at a time.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/screen.h"
#include "system/system.h"

namespace testsupport {

// What the taskbar button was told, in order.
class RecordedTaskbar : public sys::TaskbarButton {
public:
    void Reconnect() override { calls.push_back("reconnect"); }
    void SetProgress(HWND, std::uint64_t completed, std::uint64_t total) override
    {
        calls.push_back("progress " + std::to_string(completed) + "/" + std::to_string(total));
    }
    void Clear(HWND) override { calls.push_back("clear"); }
    void Flash(HWND) override { calls.push_back("flash"); }
    void FlashUntilActive(HWND) override { calls.push_back("flash until active"); }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
};

// What the notification area was told, in order: "add <tip>", "tip <tip>",
// "warn <title>: <text>", "remove"; with no area (no Explorer, a kiosk
// shell) an add takes no icon.
class RecordedNotifications : public sys::Notifications {
public:
    std::unique_ptr<sys::NotificationIcon> AddIcon(HWND window, int, const std::wstring& tip) override
    {
        calls.push_back(L"add " + tip);
        if (!area)
            return nullptr;
        iconWindow = window;
        return std::make_unique<Icon>(*this);
    }
    std::vector<std::wstring> Take() { return std::exchange(calls, {}); }

    std::vector<std::wstring> calls;
    bool area = true;
    int icons = 0; // in the area now
    HWND iconWindow = nullptr;

private:
    class Icon : public sys::NotificationIcon {
    public:
        explicit Icon(RecordedNotifications& area) : area_(area) { ++area_.icons; }
        ~Icon() override
        {
            area_.calls.push_back(L"remove");
            --area_.icons;
        }
        void SetTip(const std::wstring& tip) override { area_.calls.push_back(L"tip " + tip); }
        void Warn(const std::wstring& title, const std::wstring& text) override
        {
            area_.calls.push_back(L"warn " + title + L": " + text);
        }

    private:
        RecordedNotifications& area_;
    };
};

// Every question passed on to other windows or processes: a test overrides
// what it changes.
class ForwardedWindows : public core::WindowList {
public:
    explicit ForwardedWindows(core::WindowList& next) : next_(next) {}
    core::TitledWindows Titled(const std::vector<core::ProcessId>& detailsFor) override
    {
        return next_.Titled(detailsFor);
    }
    core::WindowDetails Details(core::WindowId window) override { return next_.Details(window); }
    core::WindowState State(core::WindowId window) override { return next_.State(window); }
    std::vector<core::WindowState> TopLevelOf(core::ProcessId owner) override { return next_.TopLevelOf(owner); }
    bool AskToClose(core::WindowId window) override { return next_.AskToClose(window); }

protected:
    core::WindowList& next_;
};

class ForwardedScreen : public sys::Screen {
public:
    explicit ForwardedScreen(sys::Screen& next) : next_(next) {}
    core::ScreenRect PrimaryWorkArea() override { return next_.PrimaryWorkArea(); }
    int SystemDpi() override { return next_.SystemDpi(); }
    int WindowDpi(HWND window) override { return next_.WindowDpi(window); }
    int MetricForDpi(int index, int dpi) override { return next_.MetricForDpi(index, dpi); }
    sys::UniqueIcon IconOfSize(HINSTANCE instance, int resourceId, int side) override
    {
        return next_.IconOfSize(instance, resourceId, side);
    }
    SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) override
    {
        return next_.WindowSizeForClient(width, height, style, exStyle, dpi);
    }
    core::ScreenRect VisibleFrame(HWND window) override { return next_.VisibleFrame(window); }
    void Cloak(HWND window, bool cloaked) override { next_.Cloak(window, cloaked); }
    sys::UniqueFont MakeFont(const LOGFONTW& description) override { return next_.MakeFont(description); }
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override
    {
        return next_.TextWidths(window, font, texts);
    }

protected:
    sys::Screen& next_;
};

class ForwardedProcesses : public core::ProcessList {
public:
    explicit ForwardedProcesses(core::ProcessList& next) : next_(next) {}
    core::ProcessTable Known() override { return next_.Known(); }
    core::ProcessFacts Facts(core::ProcessId id) override { return next_.Facts(id); }
    core::EndAccess Access(core::ProcessId id) override { return next_.Access(id); }
    core::RunState Watch(const core::ProcessIdentity& process) override { return next_.Watch(process); }
    core::EndResult Terminate(const core::ProcessIdentity& process) override { return next_.Terminate(process); }
    void TellExitsTo(std::uintptr_t window, std::uint32_t message) override { next_.TellExitsTo(window, message); }
    void LetGoOfExited() override { next_.LetGoOfExited(); }

protected:
    core::ProcessList& next_;
};

// A clock the test moves by hand.
class FakeClock : public core::Clock {
public:
    static constexpr std::uint64_t kStart = 5'000'000'000;
    std::uint64_t UnbiasedTime() override { return now; }
    std::uint64_t now = kStart;
};

// The real windows of the desktop, or none at all when told: then nothing is
// chosen, and nothing can be ended.
// The real roles, made before the fakes that forward to them.
struct RealWindows {
    sys::DesktopWindows realWindows;
};
struct RealProcesses {
    sys::SystemProcesses real;
};

class DesktopWindowsOrNone : private RealWindows, public ForwardedWindows {
public:
    DesktopWindowsOrNone() : ForwardedWindows(realWindows) {}
    core::TitledWindows Titled(const std::vector<core::ProcessId>& detailsFor) override
    {
        return listsWindows ? next_.Titled(detailsFor) : core::TitledWindows{};
    }
    bool AskToClose(core::WindowId window) override
    {
        askedToClose.push_back(window);
        return next_.AskToClose(window);
    }
    bool listsWindows = true;
    std::vector<core::WindowId> askedToClose;
};

// The system's real processes; ending one is recorded, and a test's own
// process is never ended: that would stop it with exit code 0, as if all passed.
class GuardedProcesses : public RealProcesses, public ForwardedProcesses {
public:
    GuardedProcesses() : ForwardedProcesses(real) {}
    core::EndResult Terminate(const core::ProcessIdentity& process) override;

    std::vector<core::ProcessId> ended;
};

// Dialogs recorded instead of shown, with whether their owner was minimised:
// Windows hides a window owned by a minimised one.
class RecordedDialogs : public sys::Dialogs {
public:
    void ShowMessage(HWND owner, const std::wstring& text, const std::wstring&) override
    {
        if (beforeEach)
            beforeEach();
        messages.push_back(text);
        iconicOwners.push_back(owner && ::IsIconic(owner));
    }
    void ShowError(HWND owner, const std::wstring& text, const std::wstring& title) override
    {
        if (beforeEach)
            beforeEach();
        errors.push_back(title + L": " + text);
        iconicOwners.push_back(owner && ::IsIconic(owner));
    }
    std::vector<std::wstring> messages;
    std::vector<std::wstring> errors; // "title: text" of each error report
    std::vector<bool> iconicOwners;   // of each message and report, in order
    // Called as each message or report is shown: a test notes what it needs then.
    std::function<void()> beforeEach;
};

// Addresses recorded instead of opened. Wine runs everything with an
// administrator's full token: here nothing runs elevated unless told.
class RecordedShell : public sys::Shell {
public:
    void OpenAddress(HWND, const std::wstring& address) override { opened.push_back(address); }
    bool RunsElevated() override { return elevated; }
    std::unique_ptr<sys::DesktopShell> ReachDesktopShell() override { return nullptr; }
    std::vector<std::wstring> opened;
    bool elevated = false;
};

// Windows gives the foreground only to the process that has it; Wine to anyone.
class FakeForeground : public sys::Foreground {
public:
    HWND ForegroundWindow() override { return foreground; }
    bool BringToFront(HWND window) override
    {
        broughtToFront.push_back(window);
        return frontGranted;
    }
    HWND foreground = nullptr;
    bool frontGranted = true;
    std::vector<HWND> broughtToFront;
};

// A registry key of the test's own; the user's time format as the prefix has
// it, read once; no high contrast unless told.
class FakeSettings : public sys::Settings {
public:
    FakeSettings();
    sys::RegistryPath RememberedTimeKey() override { return timeKey; }
    core::TimeFormatSettings TimeSettings() override { return time; }
    bool HighContrast() override { return highContrast; }
    std::int64_t HungAppTimeoutMs() override { return hungAppTimeoutMs; }
    sys::RegistryPath timeKey{HKEY_CURRENT_USER, L"Software\\HalvetorTests\\Default"};
    core::TimeFormatSettings time;
    bool highContrast = false;
    std::int64_t hungAppTimeoutMs = 5000;
};

// A screen of the test's own: one monitor at a scale and with a work area
// the test may change, invisible borders of its own, fonts that can't be
// made when told. Fonts are real GDI fonts, and texts are measured in them.
class FakeScreen : public sys::Screen {
    sys::WindowsScreen real_; // first: systemDpi below is read from it

public:
    core::ScreenRect PrimaryWorkArea() override { return workArea; }
    int SystemDpi() override { return systemDpi; }
    int WindowDpi(HWND) override { return dpi; }
    // The system's metrics, icons and frames at a scale, as Windows makes them.
    int MetricForDpi(int index, int at) override { return real_.MetricForDpi(index, at); }
    sys::UniqueIcon IconOfSize(HINSTANCE instance, int resourceId, int side) override
    {
        return real_.IconOfSize(instance, resourceId, side);
    }
    SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int at) override
    {
        return real_.WindowSizeForClient(width, height, style, exStyle, at);
    }
    // The window's rectangle less invisible borders of the test's own, as
    // Windows 10 has them: known only once the window shows.
    core::ScreenRect VisibleFrame(HWND window) override
    {
        RECT r{};
        ::GetWindowRect(window, &r);
        const int border = ::IsWindowVisible(window) ? invisibleBorder : 0;
        return {r.left + border, r.top, r.right - border, r.bottom - border};
    }
    // Windows keeps a cloaked window out of the user's sight; Wine draws it all the same.
    void Cloak(HWND, bool cloak) override { cloaked = cloak; }
    sys::UniqueFont MakeFont(const LOGFONTW& description) override
    {
        fonts.push_back(description);
        sys::UniqueFont font(failFonts ? nullptr : ::CreateFontIndirectW(&description));
        made.push_back(font.get());
        return font;
    }
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override
    {
        ++measurings;
        return real_.TextWidths(window, font, texts);
    }
    int dpi = 96;
    int systemDpi = real_.SystemDpi();          // the session's, as Wine has one
    core::ScreenRect workArea{0, 0, 1024, 768}; // the test display's screen
    int invisibleBorder = 0;
    bool cloaked = false;
    bool failFonts = false;
    std::vector<LOGFONTW> fonts; // asked for, in order
    std::vector<HFONT> made;     // handed out, in order
    int measurings = 0;
};

// The DLL search's restriction recorded; the application's end counted, and
// the message loop really asked to end when told.
class FakeProcessControl : public sys::ProcessControl {
public:
    void LoadDllsOnlyFromSystem() override { calls.push_back("dll search"); }
    void Terminate() override
    {
        ++terminations;
        if (quitOnTerminate)
            ::PostQuitMessage(0);
    }

    int terminations = 0;
    bool quitOnTerminate = false;
    std::vector<std::string> calls;
};

class FakeWindowNotices : public sys::WindowNotices {
public:
    void AllowMessageFromShell(HWND window, UINT message) override { allowed.emplace_back(window, message); }
    std::unique_ptr<sys::SleepWatch> WatchSuspendResume(HWND window) override
    {
        watchedForSleep.push_back(window);
        sleepNotices.push_back("watch");
        return std::make_unique<RecordedSleepWatch>(window, sleepNotices);
    }

    std::vector<std::pair<HWND, UINT>> allowed;
    std::vector<HWND> watchedForSleep;
    // "watch", then "stop" with whether the window was still there.
    std::vector<std::string> sleepNotices;

private:
    class RecordedSleepWatch : public sys::SleepWatch {
    public:
        RecordedSleepWatch(HWND window, std::vector<std::string>& log) : window_(window), log_(log) {}
        ~RecordedSleepWatch() override
        {
            log_.push_back(::IsWindow(window_) ? "stop, the window still there" : "stop, the window gone");
        }

    private:
        HWND window_;
        std::vector<std::string>& log_;
    };
};

class FakeAccessibleNames : public sys::AccessibleNames {
public:
    void SetAccessibleName(HWND control, const std::wstring& name) override { names.emplace_back(control, name); }

    std::vector<std::pair<HWND, std::wstring>> names;
};

// Consoles as the test says Windows has them: Wine's differ (its console
// host owns the window). Unless told, no console can be asked.
class FakeConsoles : public core::ConsoleList {
public:
    std::optional<std::vector<core::ProcessIdentity>> Attached(core::WindowId window, core::ProcessId owner) override
    {
        asked.emplace_back(window, owner);
        return attached;
    }
    std::optional<std::vector<core::ProcessIdentity>> attached;
    std::vector<std::pair<core::WindowId, core::ProcessId>> asked;
};

// The desktop's windows, each listing counted.
class CountedWindows : public ForwardedWindows {
public:
    using ForwardedWindows::ForwardedWindows;
    core::TitledWindows Titled(const std::vector<core::ProcessId>& detailsFor) override
    {
        ++listings;
        return next_.Titled(detailsFor);
    }
    int listings = 0;
};

// Every role faked as above. A test puts a fake of its own in place of one
// through the role pointers before the window is made, and hands this on as
// the window's system: the window keeps the roles it was made with.
class FakeSystem {
public:
    FakeSystem() = default;
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    sys::System Roles()
    {
        return {*clockRole,         *windowsRole,         *processesRole, *shellRole,        *dialogsRole,
                *taskbarRole,       *foregroundRole,      *settingsRole,  *screenRole,       *processControlRole,
                *windowNoticesRole, *accessibleNamesRole, *consolesRole,  *notificationsRole};
    }
    operator sys::System() { return Roles(); }

    // The clock this many milliseconds after its start.
    void SetClockMs(std::uint64_t ms) { fakeClock.now = FakeClock::kStart + ms * 10'000; }

    FakeClock fakeClock;
    DesktopWindowsOrNone windows;
    GuardedProcesses processes;
    RecordedShell shell;
    RecordedDialogs dialogs;
    RecordedTaskbar taskbar;
    FakeForeground front;
    FakeSettings settings;
    FakeScreen screen;
    FakeProcessControl processControl;
    FakeWindowNotices windowNotices;
    FakeAccessibleNames accessibleNames;
    FakeConsoles consoles;
    RecordedNotifications notifications;

    core::Clock* clockRole = &fakeClock;
    core::WindowList* windowsRole = &windows;
    core::ProcessList* processesRole = &processes;
    sys::Shell* shellRole = &shell;
    sys::Dialogs* dialogsRole = &dialogs;
    sys::TaskbarButton* taskbarRole = &taskbar;
    sys::Foreground* foregroundRole = &front;
    sys::Settings* settingsRole = &settings;
    sys::Screen* screenRole = &screen;
    sys::ProcessControl* processControlRole = &processControl;
    sys::WindowNotices* windowNoticesRole = &windowNotices;
    sys::AccessibleNames* accessibleNamesRole = &accessibleNames;
    core::ConsoleList* consolesRole = &consoles;
    sys::Notifications* notificationsRole = &notifications;

    // What tests look at most, by its short name.
    std::vector<std::wstring>& messages = dialogs.messages;
    std::vector<std::wstring>& errors = dialogs.errors;
    std::vector<std::wstring>& opened = shell.opened;
    int& terminations = processControl.terminations;
    sys::RegistryPath& timeKey = settings.timeKey;
    bool& listsWindows = windows.listsWindows;
    HWND& foreground = front.foreground;
    bool& frontGranted = front.frontGranted;
    std::vector<HWND>& broughtToFront = front.broughtToFront;
    std::vector<HWND>& watchedForSleep = windowNotices.watchedForSleep;
};

} // namespace testsupport
