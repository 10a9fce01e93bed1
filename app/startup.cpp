#include "app/startup.h"

#include "system/com.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"

namespace app {

int RunHalvetor(HINSTANCE instance, int showCommand, const sys::System& system)
{
    using ui::kit::Application;
    // Before anything loads a DLL by name: one planted beside the program
    // (a Downloads folder) would run inside it, elevated when it is.
    system.processControl.LoadDllsOnlyFromSystem();
    // ShellExecute, behind the manual button, needs one on the thread.
    // What owns COM objects (the taskbar button, the desktop's shell) owns
    // an apartment too, for as long as it owns them.
    const sys::ComApartment com;
    Application.Initialize();

    try {
        ui::TForm1 Form1(instance, system, ui::TForm1::kTitle);
        Form1.Show(showCommand);
        return Application.Run(Form1);
    } catch (...) {
        // No window, no message loop: an invisible process that never ends otherwise.
        ui::kit::ReportFailure(system.dialogs, nullptr, ui::TForm1::kTitle);
        return 1;
    }
}

} // namespace app
