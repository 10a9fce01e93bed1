// Program entry: the application object, the main window and the message loop.
#include <windows.h>
#include <objbase.h>

#include "platform/application.h"
#include "ui/Unit1.h"

namespace {

// The taskbar's progress is a COM object.
struct ComApartment {
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ComApartment() = default;
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (SUCCEEDED(result))
            ::CoUninitialize();
    }
};

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    using platform::Application;
    const ComApartment com;
    Application.Initialize();
    Application.Title = L"Halvetor";

    TForm1 form(instance);
    Form1 = &form;
    Application.MainWindow = form.Handle();
    Application.AfterMessage = [&form] { form.KeepDeadline(); };
    form.Show(showCommand);
    const int result = Application.Run();
    Application.AfterMessage = nullptr;
    Form1 = nullptr;
    return result;
}
