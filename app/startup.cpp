#include "app/startup.h"

#include "platform/application.h"
#include "platform/com.h"
#include "ui/Unit1.h"

int RunHalvetor(HINSTANCE instance, int showCommand, platform::System& system)
{
    using platform::Application;
    // Before anything loads a DLL by name: one planted beside the program
    // (a Downloads folder) would run inside it, elevated when it is.
    system.LoadDllsOnlyFromSystem();
    // Before any window: it outlives the form, whose manual button and
    // taskbar progress use COM.
    const platform::ComApartment com;
    Application.Initialize();
    Application.Title = L"Halvetor";

    TForm1 form(instance, system);
    Form1 = &form;
    form.Show(showCommand);
    const int result = Application.Run(form);
    Form1 = nullptr;
    return result;
}
