#pragma once
// What the main window reaches outside itself, by role. Each role is a small
// interface that returns data: real here (WindowsSystem owns one of
// each), faked in tests by classes of their own derived from the interface,
// so that a fake can't fall through to Windows.
#include "system/accessible_names.h"
#include "system/clock.h"
#include "system/console_list.h"
#include "system/dialogs.h"
#include "system/foreground.h"
#include "system/notices.h"
#include "system/notifications.h"
#include "system/process_control.h"
#include "system/process_list.h"
#include "system/screen.h"
#include "system/settings.h"
#include "system/shell.h"
#include "system/taskbar.h"
#include "system/window_list.h"

namespace sys {

// The roles together, as the window and start-up take them. Whoever made
// the roles keeps them alive for as long as this is used.
struct System {
    core::Clock& clock;
    core::WindowList& windows;
    core::ProcessList& processes;
    Shell& shell;
    Dialogs& dialogs;
    TaskbarButton& taskbar;
    Foreground& foreground;
    Settings& settings;
    Screen& screen;
    ProcessControl& processControl;
    WindowNotices& windowNotices;
    AccessibleNames& accessibleNames;
    core::ConsoleList& consoles;
    Notifications& notifications;
};

// One of each, on the thread that runs the window; destroyed after the window.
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
    WindowsProcessControl processControl_;
    WindowsNotices windowNotices_;
    WindowsAccessibleNames accessibleNames_;
    SystemConsoles consoles_;
    ShellNotifications notifications_;
};

} // namespace sys
