#pragma once
// The real roles, one of each.
#include "system/desktop_windows.h"
#include "system/message_boxes.h"
#include "system/system.h"
#include "system/system_clock.h"
#include "system/system_consoles.h"
#include "system/system_processes.h"
#include "system/user_settings.h"
#include "system/windows_accessible_names.h"
#include "system/windows_foreground.h"
#include "system/windows_notices.h"
#include "system/windows_process_control.h"
#include "system/windows_screen.h"
#include "system/windows_shell.h"

namespace platform {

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
    WindowsProcessControl processControl_;
    WindowsNotices windowNotices_;
    WindowsAccessibleNames accessibleNames_;
    SystemConsoles consoles_;
    ShellNotifications notifications_;
};

} // namespace platform
