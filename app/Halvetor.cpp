// Program entry: the application object, the main window and the message loop.
#include <windows.h>

#include "platform/application.h"
#include "platform/com.h"
#include "platform/system.h"
#include "ui/Unit1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    using platform::Application;
    // Before any window: it outlives the form, whose manual button and
    // taskbar progress use COM.
    const platform::ComApartment com;
    platform::WindowsSystem system;
    Application.Initialize();
    Application.Title = L"Halvetor";

    TForm1 form(instance, system);
    Form1 = &form;
    form.Show(showCommand);
    const int result = Application.Run(form);
    Form1 = nullptr;
    return result;
}
