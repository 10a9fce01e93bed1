#pragma once
// What the main window reaches outside itself, by role. Each role is a small
// interface that answers with data: real in platform/ (WindowsSystem holds
// one of each), faked in tests by classes of their own derived from the
// interface, so that a fake can't fall through to Windows.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/console_list.h"
#include "core/process_list.h"
#include "core/time_text.h"
#include "core/window_list.h"
#include "core/window_placement.h"
#include "system/desktop_shell.h"
#include "system/loop_waits.h"
#include "system/notifications.h"
#include "system/power.h"
#include "system/registry.h"
#include "system/system_consoles.h"
#include "system/taskbar.h"
#include "system/unique_handle.h"

namespace platform {

// The clock a countdown keeps its deadline on: 100 ns units, standing still
// while the machine sleeps or hibernates.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t UnbiasedTime() = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // A web address in the user's browser; nothing is reported when that fails.
    virtual void OpenAddress(HWND owner, const std::wstring& address) = 0;
    // Whether this process runs with an administrator's full rights.
    virtual bool RunsElevated() = 0;
    // The desktop's shell, whose browser runs as the user even when this
    // process runs elevated; null where there is none.
    virtual std::unique_ptr<DesktopShell> ReachDesktopShell() = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The simple message dialog: one OK button.
    virtual void ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title) = 0;
    // The standard error report: the error icon.
    virtual void ShowError(HWND owner, const std::wstring& text, const std::wstring& title) = 0;
};

// Which window the user is in, and bringing ours there.
class Foreground {
public:
    virtual ~Foreground() = default;
    virtual HWND ForegroundWindow() = 0;
    // False when Windows refused: it gives the foreground only to the process that has it.
    virtual bool BringToFront(HWND window) = 0;
};

class Settings {
public:
    virtual ~Settings() = default;
    // Where the time of the last countdown is kept.
    virtual RegistryPath RememberedTimeKey() = 0;
    // The user's time format as it is now.
    virtual TimeFormatSettings TimeSettings() = 0;
    virtual bool HighContrast() = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    // The primary monitor's area less the taskbar and docked bars.
    virtual ScreenRect PrimaryWorkArea() = 0;
    // The scale of the monitor a window is on, in pixels per inch.
    virtual int WindowDpi(HWND window) = 0;
    // The frame of a shown window as the user sees it: without the invisible
    // resize borders Windows 10 and later keep around it. The window's own
    // rectangle where there are none.
    virtual ScreenRect VisibleFrame(HWND window) = 0;
    // Keeps a window from the user's sight while the window manager still
    // composes it, or shows it again; nothing where Windows can't (before 8).
    virtual void Cloak(HWND window, bool cloaked) = 0;
    // Null when it can't be made.
    virtual UniqueFont MakeFont(const LOGFONTW& description) = 0;
    // How wide each text is in a font, drawn in a window; -1 where it could not be measured.
    virtual std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) = 0;
};

// Held by a window for as long as it hears of the machine's sleep and
// waking: the notices stop when this goes.
class SleepWatch {
public:
    virtual ~SleepWatch() = default;
};

// What this process asks of the Windows session it runs in.
class Session {
public:
    virtual ~Session() = default;
    // From now on DLLs load only from the system directory, never from the
    // folder the program was started from (on Windows 7 without its loader
    // update only the current directory leaves the search).
    virtual void LoadDllsOnlyFromSystem() = 0;
    // Asks the message loop to end after the current message.
    virtual void Terminate() = 0;
    // Lets a message through the filter that keeps lower-integrity processes'
    // messages away from an elevated window (Explorer's taskbar is one).
    virtual void AllowMessageFromShell(HWND window, UINT message) = 0;
    // Tells the window of the machine's sleep and waking (WM_POWERBROADCAST),
    // also where a standby keeps the system in its working state, until the
    // answer goes: the window holds it, and lets it go before it goes itself.
    virtual std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) = 0;
    // A name for screen readers on a control that has no text of its own.
    virtual void SetAccessibleName(HWND control, const std::wstring& name) = 0;
};

// The roles together, as the window and start-up take them. Whoever made
// the roles keeps them alive for as long as this is used.
struct System {
    Clock& clock;
    WindowList& windows;
    ProcessList& processes;
    Shell& shell;
    Dialogs& dialogs;
    TaskbarButton& taskbar;
    Foreground& foreground;
    Settings& settings;
    Screen& screen;
    Session& session;
    ConsoleList& consoles;
    Notifications& notifications;
};

// ---- Windows itself

class SystemClock final : public Clock {
public:
    std::uint64_t UnbiasedTime() override;
};

// The desktop's top-level windows.
class DesktopWindows final : public WindowList {
public:
    TitledWindows Titled(const std::vector<ProcessId>& detailsFor) override;
    WindowDetails Details(WindowId window) override;
};

// The system's processes. A process once asked is held open (its id can't go
// to another while held) and its facts kept until it exits: each question
// about another process costs a round trip under Wine. It is let go as soon
// as the message loop sees it exit: on Windows a handle keeps an exited
// process's object, and with it its exe, which then can't be deleted or
// replaced. The first path buffer is as large as it is asked to be, so that
// a test can make it small and try the retry a long path needs.
class SystemProcesses final : public ProcessList, public LoopWaits {
public:
    explicit SystemProcesses(unsigned firstPathChars = MAX_PATH) : firstPathChars_(firstPathChars) {}
    ProcessTable Known() override;
    ProcessFacts Facts(ProcessId id) override;
    EndAccess Access(ProcessId id) override;
    EndResult End(const ProcessIdentity& process) override;
    LoopWaits* ExitWaits() override { return this; }

    // The first processes held are waited on; more than one wait takes are
    // looked at now and then.
    LoopWait Waits() override;
    void Woken(std::optional<size_t> signalled) override;

    // Either way to a process's path, each on its own.
    std::wstring ImageName(HANDLE process) const;
    std::wstring MainModulePath(HANDLE process) const;

private:
    struct Held {
        ProcessId id = 0;
        UniqueProcess process; // SYNCHRONIZE: whether it still runs
        ProcessFacts facts;
    };

    // The exe names of all processes, from one snapshot a listing, for those that can't be opened.
    std::wstring NameOfUnopened(ProcessId id);
    void Hold(ProcessId id, UniqueProcess process, const ProcessFacts& facts);
    // Those that exited are let go, and their ids with them.
    void LetGoOfExited();
    void LetGo(size_t index);

    unsigned firstPathChars_;
    // In the order they were asked: the first ones are those waited on.
    std::vector<Held> held_;
    std::vector<HANDLE> handles_; // held_'s handles in the same order, for the waits
    ULONGLONG lastLook_ = 0; // when all of them were last looked at
    std::optional<std::unordered_map<ProcessId, std::wstring>> namesOfUnopened_;
};

class WindowsShell final : public Shell {
public:
    void OpenAddress(HWND owner, const std::wstring& address) override;
    bool RunsElevated() override;
    std::unique_ptr<DesktopShell> ReachDesktopShell() override;
};

class MessageBoxes final : public Dialogs {
public:
    void ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title) override;
    void ShowError(HWND owner, const std::wstring& text, const std::wstring& title) override;
};

class WindowsForeground final : public Foreground {
public:
    HWND ForegroundWindow() override;
    bool BringToFront(HWND window) override;
};

class UserSettings final : public Settings {
public:
    RegistryPath RememberedTimeKey() override;
    TimeFormatSettings TimeSettings() override;
    bool HighContrast() override;
};

class WindowsScreen final : public Screen {
public:
    ScreenRect PrimaryWorkArea() override;
    int WindowDpi(HWND window) override;
    ScreenRect VisibleFrame(HWND window) override;
    void Cloak(HWND window, bool cloaked) override;
    UniqueFont MakeFont(const LOGFONTW& description) override;
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override;
};

class WindowsSession final : public Session {
public:
    void LoadDllsOnlyFromSystem() override;
    void Terminate() override;
    void AllowMessageFromShell(HWND window, UINT message) override;
    std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) override;
    void SetAccessibleName(HWND control, const std::wstring& name) override;
};

// One of each, on the thread that runs the window; it goes after the window.
class WindowsSystem {
public:
    WindowsSystem() = default;
    WindowsSystem(const WindowsSystem&) = delete;
    WindowsSystem& operator=(const WindowsSystem&) = delete;
    System Roles();

private:
    SystemClock clock_;
    DesktopWindows windows_;
    SystemProcesses processes_;
    WindowsShell shell_;
    MessageBoxes dialogs_;
    ShellTaskbar taskbar_;
    WindowsForeground foreground_;
    UserSettings settings_;
    WindowsScreen screen_;
    WindowsSession session_;
    SystemConsoles consoles_;
    ShellNotifications notifications_;
};

} // namespace platform
