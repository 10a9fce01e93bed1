// Program entry.
#include <windows.h>

#include "app/startup.h"
#include "system/system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    sys::WindowsSystem system;
    return app::RunHalvetor(instance, showCommand, system.Roles());
}
