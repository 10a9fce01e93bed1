#include "app/startup.h"

#include "system/com.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"

int RunHalvetor(HINSTANCE instance, int showCommand, const platform::System& system)
{
    using platform::Application;
    // Before anything loads a DLL by name: one planted beside the program
    // (a Downloads folder) would run inside it, elevated when it is.
    system.processControl.LoadDllsOnlyFromSystem();
    // The shell's ShellExecute, behind the manual button, wants one on the
    // thread. What holds COM objects (the taskbar button, the desktop's shell)
    // holds the apartment too, for as long as it holds them.
    const platform::ComApartment com;
    Application.Initialize();

    try {
        TForm1 Form1(instance, system, TForm1::kTitle);
        Form1.Show(showCommand);
        return Application.Run(Form1);
    } catch (...) {
        // No window, no message loop: an invisible process that never ends otherwise.
        platform::ReportFailure(system.dialogs, nullptr, TForm1::kTitle);
        return 1;
    }
}
