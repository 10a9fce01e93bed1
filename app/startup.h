#pragma once
// Halvetor from start to end: the DLL search, COM, the application object,
// the main window and the message loop.
#include <windows.h>

#include "system/system.h"

namespace app {

// Runs until the application is asked to terminate or the window is closed.
int RunHalvetor(HINSTANCE instance, int showCommand, const sys::System& system);

} // namespace app
