#include "system/system.h"

namespace sys {

System WindowsSystem::Roles()
{
    return {clock_,    windows_, processes_,      shell_,         dialogs_,         taskbar_,  foreground_,
            settings_, screen_,  processControl_, windowNotices_, accessibleNames_, consoles_, notifications_};
}

} // namespace sys
