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
class RecordedTaskbar : public platform::TaskbarButton {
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
class RecordedNotifications : public platform::Notifications {
public:
    std::unique_ptr<platform::NotificationIcon> AddIcon(HWND window, int, const std::wstring& tip) override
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
    class Icon : public platform::NotificationIcon {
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
class ForwardedWindows : public platform::WindowList {
public:
    explicit ForwardedWindows(platform::WindowList& next) : next_(next) {}
    platform::TitledWindows Titled(const std::vector<platform::ProcessId>& detailsFor) override
    {
        return next_.Titled(detailsFor);
    }
    platform::WindowDetails Details(platform::WindowId window) override { return next_.Details(window); }
    platform::WindowState State(platform::WindowId window) override { return next_.State(window); }
    std::vector<platform::WindowState> TopLevelOf(platform::ProcessId owner) override
    {
        return next_.TopLevelOf(owner);
    }
    bool NotResponding(platform::WindowId window) override { return next_.NotResponding(window); }
    bool AskToClose(platform::WindowId window) override { return next_.AskToClose(window); }

protected:
    platform::WindowList& next_;
};

class ForwardedProcesses : public platform::ProcessList {
public:
    explicit ForwardedProcesses(platform::ProcessList& next) : next_(next) {}
    platform::ProcessTable Known() override { return next_.Known(); }
    platform::ProcessFacts Facts(platform::ProcessId id) override { return next_.Facts(id); }
    platform::EndAccess Access(platform::ProcessId id) override { return next_.Access(id); }
    platform::RunState Watch(const platform::ProcessIdentity& process) override { return next_.Watch(process); }
    platform::EndResult Terminate(const platform::ProcessIdentity& process) override
    {
        return next_.Terminate(process);
    }
    void TellExitsTo(std::uintptr_t window, std::uint32_t message) override { next_.TellExitsTo(window, message); }
    void LetGoOfExited() override { next_.LetGoOfExited(); }

protected:
    platform::ProcessList& next_;
};

// A clock the test moves by hand.
class FakeClock : public platform::Clock {
public:
    static constexpr std::uint64_t kStart = 5'000'000'000;
    std::uint64_t UnbiasedTime() override { return now; }
    std::uint64_t now = kStart;
};

// The real windows of the desktop, or none at all when told: then nothing is
// chosen, and nothing can be ended.
class DesktopWindowsOrNone : public platform::WindowList {
public:
    platform::TitledWindows Titled(const std::vector<platform::ProcessId>& detailsFor) override
    {
        return listsWindows ? real_.Titled(detailsFor) : platform::TitledWindows{};
    }
    platform::WindowDetails Details(platform::WindowId window) override { return real_.Details(window); }
    platform::WindowState State(platform::WindowId window) override { return real_.State(window); }
    std::vector<platform::WindowState> TopLevelOf(platform::ProcessId owner) override
    {
        return real_.TopLevelOf(owner);
    }
    bool NotResponding(platform::WindowId window) override { return real_.NotResponding(window); }
    bool AskToClose(platform::WindowId window) override
    {
        askedToClose.push_back(window);
        return real_.AskToClose(window);
    }
    bool listsWindows = true;
    std::vector<platform::WindowId> askedToClose;

private:
    platform::DesktopWindows real_;
};

// The system's real processes; ending one is recorded, and a test's own
// process is never ended: that would stop it with exit code 0, as if all passed.
class GuardedProcesses : public platform::ProcessList {
public:
    platform::ProcessTable Known() override { return real.Known(); }
    platform::ProcessFacts Facts(platform::ProcessId id) override { return real.Facts(id); }
    platform::EndAccess Access(platform::ProcessId id) override { return real.Access(id); }
    platform::RunState Watch(const platform::ProcessIdentity& process) override { return real.Watch(process); }
    platform::EndResult Terminate(const platform::ProcessIdentity& process) override;
    void TellExitsTo(std::uintptr_t window, std::uint32_t message) override { real.TellExitsTo(window, message); }
    void LetGoOfExited() override { real.LetGoOfExited(); }

    platform::SystemProcesses real;
    std::vector<platform::ProcessId> ended;
};

// Dialogs recorded instead of shown, with whether their owner was minimised:
// Windows hides a window owned by a minimised one.
class RecordedDialogs : public platform::Dialogs {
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
class RecordedShell : public platform::Shell {
public:
    void OpenAddress(HWND, const std::wstring& address) override { opened.push_back(address); }
    bool RunsElevated() override { return elevated; }
    std::unique_ptr<platform::DesktopShell> ReachDesktopShell() override { return nullptr; }
    std::vector<std::wstring> opened;
    bool elevated = false;
};

// Windows gives the foreground only to the process that has it; Wine to anyone.
class FakeForeground : public platform::Foreground {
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
class FakeSettings : public platform::Settings {
public:
    FakeSettings();
    platform::RegistryPath RememberedTimeKey() override { return timeKey; }
    platform::TimeFormatSettings TimeSettings() override { return time; }
    bool HighContrast() override { return highContrast; }
    platform::RegistryPath timeKey{HKEY_CURRENT_USER, L"Software\\HalvetorTests\\Default"};
    platform::TimeFormatSettings time;
    bool highContrast = false;
};

// A screen of the test's own: one monitor at a scale and with a work area
// the test may change, invisible borders of its own, fonts that can't be
// made when told. Fonts are real GDI fonts, and texts are measured in them.
class FakeScreen : public platform::Screen {
public:
    platform::ScreenRect PrimaryWorkArea() override { return workArea; }
    int SystemDpi() override { return systemDpi; }
    int WindowDpi(HWND) override { return dpi; }
    // The system's metrics, icons and frames at a scale, as Windows makes them.
    int MetricForDpi(int index, int at) override { return platform::SystemMetricForDpi(index, at); }
    platform::UniqueIcon IconOfSize(HINSTANCE instance, int resourceId, int side) override
    {
        return platform::UniqueIcon(platform::LoadIconOfSize(instance, resourceId, side));
    }
    SIZE WindowSizeForClient(int width, int height, DWORD style, DWORD exStyle, int at) override
    {
        return platform::WindowSizeForClient(width, height, style, exStyle, at);
    }
    // The window's rectangle less invisible borders of the test's own, as
    // Windows 10 has them: known only once the window shows.
    platform::ScreenRect VisibleFrame(HWND window) override
    {
        RECT r{};
        ::GetWindowRect(window, &r);
        const int border = ::IsWindowVisible(window) ? invisibleBorder : 0;
        return {r.left + border, r.top, r.right - border, r.bottom - border};
    }
    // Windows keeps a cloaked window out of the user's sight; Wine draws it all the same.
    void Cloak(HWND, bool cloak) override { cloaked = cloak; }
    platform::UniqueFont MakeFont(const LOGFONTW& description) override
    {
        fonts.push_back(description);
        platform::UniqueFont font(failFonts ? nullptr : ::CreateFontIndirectW(&description));
        made.push_back(font.get());
        return font;
    }
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override
    {
        ++measurings;
        return platform::TextWidths(window, font, texts);
    }
    int dpi = 96;
    int systemDpi = platform::SystemDpi(); // the session's, as Wine has one
    platform::ScreenRect workArea{0, 0, 1024, 768}; // the test display's screen
    int invisibleBorder = 0;
    bool cloaked = false;
    bool failFonts = false;
    std::vector<LOGFONTW> fonts; // asked for, in order
    std::vector<HFONT> made;     // handed out, in order
    int measurings = 0;
};

// The DLL search's restriction recorded; the application's end counted, and
// the message loop really asked to end when told.
class FakeProcessControl : public platform::ProcessControl {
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

class FakeWindowNotices : public platform::WindowNotices {
public:
    void AllowMessageFromShell(HWND window, UINT message) override { allowed.emplace_back(window, message); }
    std::unique_ptr<platform::SleepWatch> WatchSuspendResume(HWND window) override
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
    class RecordedSleepWatch : public platform::SleepWatch {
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

class FakeAccessibleNames : public platform::AccessibleNames {
public:
    void SetAccessibleName(HWND control, const std::wstring& name) override { names.emplace_back(control, name); }

    std::vector<std::pair<HWND, std::wstring>> names;
};

// Consoles as the test says Windows has them: Wine's differ (its console
// host owns the window). Unless told, no console can be asked.
class FakeConsoles : public platform::ConsoleList {
public:
    std::optional<std::vector<platform::ProcessIdentity>> Attached(platform::WindowId window,
                                                                   platform::ProcessId owner) override
    {
        asked.emplace_back(window, owner);
        return attached;
    }
    std::optional<std::vector<platform::ProcessIdentity>> attached;
    std::vector<std::pair<platform::WindowId, platform::ProcessId>> asked;
};

// The desktop's windows, each listing counted.
class CountedWindows : public ForwardedWindows {
public:
    using ForwardedWindows::ForwardedWindows;
    platform::TitledWindows Titled(const std::vector<platform::ProcessId>& detailsFor) override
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

    platform::System Roles()
    {
        return {*clockRole,         *windowsRole,       *processesRole,       *shellRole,
                *dialogsRole,       *taskbarRole,       *foregroundRole,      *settingsRole,
                *screenRole,        *processControlRole, *windowNoticesRole, *accessibleNamesRole,
                *consolesRole,      *notificationsRole};
    }
    operator platform::System() { return Roles(); }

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

    platform::Clock* clockRole = &fakeClock;
    platform::WindowList* windowsRole = &windows;
    platform::ProcessList* processesRole = &processes;
    platform::Shell* shellRole = &shell;
    platform::Dialogs* dialogsRole = &dialogs;
    platform::TaskbarButton* taskbarRole = &taskbar;
    platform::Foreground* foregroundRole = &front;
    platform::Settings* settingsRole = &settings;
    platform::Screen* screenRole = &screen;
    platform::ProcessControl* processControlRole = &processControl;
    platform::WindowNotices* windowNoticesRole = &windowNotices;
    platform::AccessibleNames* accessibleNamesRole = &accessibleNames;
    platform::ConsoleList* consolesRole = &consoles;
    platform::Notifications* notificationsRole = &notifications;

    // What tests look at most, by its short name.
    std::vector<std::wstring>& messages = dialogs.messages;
    std::vector<std::wstring>& errors = dialogs.errors;
    std::vector<std::wstring>& opened = shell.opened;
    int& terminations = processControl.terminations;
    platform::RegistryPath& timeKey = settings.timeKey;
    bool& listsWindows = windows.listsWindows;
    HWND& foreground = front.foreground;
    bool& frontGranted = front.frontGranted;
    std::vector<HWND>& broughtToFront = front.broughtToFront;
    std::vector<HWND>& watchedForSleep = windowNotices.watchedForSleep;
};

} // namespace testsupport
