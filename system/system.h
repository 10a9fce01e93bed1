#pragma once
// What the main window reaches outside itself, by role. Each role is a small
// interface that answers with data: real in system/ (WindowsSystem holds
// one of each), faked in tests by classes of their own derived from the
// interface, so that a fake can't fall through to Windows.
#include "core/clock.h"
#include "core/console_list.h"
#include "core/process_list.h"
#include "core/window_list.h"
#include "system/accessible_names.h"
#include "system/dialogs.h"
#include "system/foreground.h"
#include "system/notifications.h"
#include "system/process_control.h"
#include "system/screen.h"
#include "system/settings.h"
#include "system/shell.h"
#include "system/taskbar.h"
#include "system/window_notices.h"

namespace platform {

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
    ProcessControl& processControl;
    WindowNotices& windowNotices;
    AccessibleNames& accessibleNames;
    ConsoleList& consoles;
    Notifications& notifications;
};

} // namespace platform
