// Program entry.
#include <windows.h>

#include "app/startup.h"
#include "system/system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    platform::WindowsSystem system;
    return RunHalvetor(instance, showCommand, system.Roles());
}
